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
#include "store/rows/record_row.hpp"
#include "store/transaction.hpp"

namespace korvanta::store {

// One job's calculation. The store reads its data as the text its owner wrote
// (`StoredCalculation`); the domain names its own data type, whose column codec reads and writes
// that text, and gets the same field list, lookups and writers.
template <class Data>
struct CalculationRecord {
  Identifier id;
  Identifier organization_id;
  Identifier job_id;
  Data data;
  RecordMeta meta;
  friend bool operator==(const CalculationRecord&, const CalculationRecord&) = default;
};

// Compact JSON text, exactly as written.
using StoredCalculation = CalculationRecord<std::string>;

// A calculation changes only its data and who saved it last; it is never archived by a save.
template <class Data>
struct RecordFields<CalculationRecord<Data>> {
  using R = CalculationRecord<Data>;
  static constexpr std::string_view table = "job_calculation";
  static constexpr std::string_view name = "JobCalculation";
  static constexpr bool update_archives = false;
  static constexpr std::tuple fields{
      key_field<&R::id>("id"),
      key_field<&R::organization_id>("organization_id"),
      fixed_field<&R::job_id>("job_id"),
      record_field<&R::data>("data"),
  };
};

// Written with insert_row and update_row (record_row.hpp): a second calculation for the same job is
// refused by the table (`job_id` is unique) as Storage; an update writes only `data`, `version`,
// `updated_at` and `updated_by`.
// The revision of the version just written: a copy of the calculation's row as it now stands (its
// data, version, `updated_at` and `updated_by`), so the revision cannot differ from what was saved.
Result<void> insert_calculation_revision(Transaction& tx, const Identifier& calculation_id, Money net_total);

// The statement of the lookup below, whatever the data's type.
const std::string& calculation_by_job_sql();

// The job's calculation in the organization, or none.
template <class Data>
Result<std::optional<CalculationRecord<Data>>> find_job_calculation(Connection connection,
                                                                    const Identifier& organization_id,
                                                                    const Identifier& job_id) {
  auto stmt = TRY(connection.prepare(calculation_by_job_sql()));
  TRY(stmt.bind(1, uuid_string(job_id)));
  TRY(stmt.bind(2, uuid_string(organization_id)));
  return read_first_record<CalculationRecord<Data>>(stmt, record_from_row<CalculationRecord<Data>>);
}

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
