// What is done to an invoice draft outside the database: its content trimmed, normalised and
// checked, and a new draft made of it. The stored record is the store's (store/records/
// invoice_draft.hpp); invoicing names its types as its own.
#pragma once

#include <string_view>

#include "base/error.hpp"
#include "store/records/invoice_draft.hpp"
#include "store/workspace.hpp"

namespace korvanta::core::invoice {

inline constexpr std::string_view kInvoiceDraftEntity = "invoice_draft";

// Trims the texts (an empty unit or note becomes none) and normalises the decimals (2.50 -> 2.5,
// -0 -> 0), then reports every failing check: per line, in line order, the description, the
// quantity, the discount and the tax code; then more than 500 lines; then the notes and the terms.
// Whether a tax code is configured is not looked at here.
Result<store::InvoiceDraftData> validate_draft(store::InvoiceDraftData data);

// A new open draft at version 1 with a new id, made at the context's instant by its actor, of the
// content as validate_draft returned it.
Result<store::InvoiceDraft> new_invoice_draft(const store::OperationContext& context, store::InvoiceDraftData data);

}  // namespace korvanta::core::invoice
