// The German lines through which a calculation appears on a cost estimate and on an invoice draft
// made from it: one per panel, one per item, then the percentage charges and the incidentals.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "base/decimal.hpp"
#include "base/error.hpp"
#include "core/invoice/draft_rules.hpp"
#include "core/pdr/job_calculation.hpp"

namespace korvanta::core::pdr {

// Prices the calculation again and turns it into lines that all carry `tax_code`. Does not
// validate; an empty list is no error here (the callers decide what it means).
Result<std::vector<store::DraftLine>> build_estimate_lines(const store::CalculationData& data, std::string_view tax_code);

// Normalised, plain notation, with a decimal comma and no thousands separator: 1.50 -> "1,5",
// 2.00 -> "2", -0.0 -> "0".
std::string format_decimal_german(const Decimal& value);

}  // namespace korvanta::core::pdr
