// The check of an invoicing configuration before it is stored. It normalises first (trims, turns
// empty optional texts into none, strips the blanks from the VAT id and the IBAN, upper-cases the
// codes), then runs every check in a fixed order and reports every failure, so the page can mark
// all fields at once.
#pragma once

#include <string_view>

#include "base/error.hpp"
#include "store/records/invoicing_config.hpp"

namespace korvanta::core::invoice {

// The normalised configuration, or a Validation error listing every failing check in order:
// the issuer, its bank account, the tax codes one after another, the invoice series, the
// cancellation series, the payment terms.
Result<store::InvoicingConfig> validate_invoicing_config(store::InvoicingConfig config);

// The MOD 97-10 check: 15 to 34 ASCII letters and digits whose rearranged value leaves 1.
bool iban_is_valid(std::string_view iban);

}  // namespace korvanta::core::invoice
