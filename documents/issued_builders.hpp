// The documents printed from an issued document's frozen snapshot, never from live master data:
// the invoice or cancellation itself, and the payment reminder of an invoice. Pure functions that
// cannot fail: every input was validated and frozen before.
#pragma once

#include <string>
#include <vector>

#include "core/invoice/snapshot.hpp"
#include "core/payments/reminder_data.hpp"
#include "documents/case_document.hpp"

namespace korvanta::documents {

// The company, the name unless it is the company's byte for byte, the street, "{postal code}
// {city}", and the country code unless it is exactly "DE".
std::vector<std::string> snapshot_recipient_lines(const store::DocumentSnapshot& snapshot);

// "Rechnung {}" or "Stornorechnung {}": the vehicle, the item table with its tax column, the
// totals, then the tax notes, "Fällig am {}.", the customer notes and the closing text, in this
// order. A cancellation names the invoice it cancels, with the reason, in its intro.
BuiltDocument build_invoice_document(const store::DocumentSnapshot& snapshot, const LogoImage* logo);

// "Zahlungserinnerung", "1. Mahnung" or "2. Mahnung": the amounts ending in the sum due by the
// deadline, the letter text, and the bank details with the invoice number as payment reference.
BuiltDocument build_reminder_document(const store::DocumentSnapshot& snapshot,
                                      const store::ReminderData& reminder, const LogoImage* logo);

}  // namespace korvanta::documents
