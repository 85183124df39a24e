// The rows of a job's damage calculation: `job_calculation` (one per job, versioned) and
// `job_calculation_revision` (one append-only row per saved version, so no earlier calculation is
// lost). The store keeps the calculation's data whole as the JSON text its owner wrote and reads
// none of its fields; the domain reads that text back as its calculation type.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "base/error.hpp"
#include "base/identifier.hpp"
#include "base/money.hpp"
#include "base/record_meta.hpp"
#include "base/timestamp.hpp"
#include "store/column.hpp"
#include "store/records/field_table.hpp"
#include "store/rows/connection.hpp"
#include "store/transaction.hpp"

namespace korvanta::store {

struct StoredCalculation {
  Identifier id;
  Identifier organization_id;
  Identifier job_id;
  // Compact JSON text, exactly as written.
  std::string data;
  RecordMeta meta;
  friend bool operator==(const StoredCalculation&, const StoredCalculation&) = default;
};

// A calculation changes only its data and who saved it last; it is never archived by a save.
template <>
struct RecordFields<StoredCalculation> {
  static constexpr std::string_view table = "job_calculation";
  static constexpr bool update_archives = false;
  static constexpr std::tuple fields{
      key_field<&StoredCalculation::id>("id"),
      key_field<&StoredCalculation::organization_id>("organization_id"),
      fixed_field<&StoredCalculation::job_id>("job_id"),
      record_field<&StoredCalculation::data>("data"),
  };
};

// Written with insert_row and update_row (record_row.hpp): a second calculation for the same job is
// refused by the table (`job_id` is unique) as Storage; an update writes only `data`, `version`,
// `updated_at` and `updated_by`.
// The revision of the version just saved, stamped with that save's `updated_at` and `updated_by`.
Result<void> insert_calculation_revision(Transaction& tx, const StoredCalculation& calculation, Money net_total);

// The job's calculation in the organization, or none.
Result<std::optional<StoredCalculation>> query_job_calculation_by_job(Connection connection,
                                                                      const Identifier& organization_id,
                                                                      const Identifier& job_id);
Result<std::optional<StoredCalculation>> find_job_calculation(Transaction& tx, const Identifier& organization_id,
                                                              const Identifier& job_id);

// One saved version as the case view lists it.
struct CalculationRevisionRow {
  std::uint64_t version = 0;
  Money net_total = 0;
  Timestamp saved_at;
  // The saving actor's display name.
  std::string saved_by;
  friend bool operator==(const CalculationRevisionRow&, const CalculationRevisionRow&) = default;
};

// The revisions of one calculation, highest version first; empty when it has none. The calculation
// id alone selects: it already belongs to one organization.
Result<std::vector<CalculationRevisionRow>> list_calculation_revisions(Connection connection,
                                                                       const Identifier& calculation_id);

}  // namespace korvanta::store
