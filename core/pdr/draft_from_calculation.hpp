// "job_calculation.to_draft": a job's saved calculation turned into a new open invoice draft for
// the job's customer, every line under the one tax code the user chose.
#pragma once

#include <string_view>

#include "base/error.hpp"
#include "base/identifier.hpp"
#include "core/invoice/draft_rules.hpp"
#include "store/transaction.hpp"
#include "store/workspace.hpp"

namespace korvanta::core::pdr {

inline constexpr std::string_view kCalculationToDraftAction = "job_calculation.to_draft";

// Checks in this order: the job (found, not cancelled), the invoicing configuration, the tax code
// (exactly as sent; unknown: field "tax_code"), the saved calculation, its lines, that there is
// something to bill. The service date is the job's repair end, else the local date of the
// operation. The audit entry names the calculation and the version the draft came from.
Result<store::InvoiceDraft> job_calculation_to_draft(store::Transaction& tx, const store::OperationContext& context,
                                                     const Identifier& operation_id, const Identifier& job_id,
                                                     std::string_view tax_code);

}  // namespace korvanta::core::pdr
