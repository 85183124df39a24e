// Saving a job's damage calculation ("job_calculation.save"): one record per job whose version
// rises by one per save, one immutable revision per save with its net total, time and author, and
// the "saved" change. The command body answers the record with its totals.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>

#include "base/error.hpp"
#include "base/identifier.hpp"
#include "core/pdr/job_calculation.hpp"
#include "core/pdr/totals.hpp"
#include "store/records/field_table.hpp"
#include "store/transaction.hpp"
#include "store/workspace.hpp"

namespace korvanta::core::pdr {

inline constexpr std::string_view kSaveCalculationAction = "job_calculation.save";

// Checks in this order, so the first fault of a request decides its answer: the job exists
// (NotFound "job"), it is not billed, paid or cancelled ("job_frozen"), the data validates, its
// totals stay in range, and the expected version matches the stored calculation (none for the
// first save: Conflict when one exists; a version named for a job without a calculation: NotFound
// "job_calculation" with the job's id). Stores the validated data.
Result<store::JobCalculation> job_calculation_save(store::Transaction& tx, const store::OperationContext& context,
                                                   const Identifier& operation_id, const Identifier& job_id,
                                                   std::optional<std::uint64_t> expected_version, const store::CalculationData& data);

struct SavedCalculation {
  store::JobCalculation calculation;
  CalculationTotals totals;
};

// The answer of save_calculation after the commit: the saved record with the totals of its data
// computed again, so a replay answers the record stored then with its totals.
Result<SavedCalculation> with_totals(store::JobCalculation saved);

// {"calculation": the record, "totals": its totals}.
std::string saved_calculation_text(const SavedCalculation& saved);

}  // namespace korvanta::core::pdr

namespace korvanta::store {

template <>
struct RecordFields<core::pdr::SavedCalculation> {
  using V = core::pdr::SavedCalculation;
  static constexpr std::string_view name = "SavedCalculation";
  static constexpr std::tuple fields{member_field<&V::calculation>("calculation"), member_field<&V::totals>("totals")};
};

}  // namespace korvanta::store
