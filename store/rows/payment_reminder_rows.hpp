// The rows of `payment_reminder`. A sent reminder is a fact: inserted once and never updated or
// deleted (the table refuses both). Beside the record's own columns the row keeps the level of its
// letter in `level`, for the table's uniqueness of one reminder per invoice and level and for the
// document list, which takes the levels sent beside each invoice (store/queries/issued_documents.hpp);
// the record never reads it back.
#pragma once

#include <vector>

#include "base/error.hpp"
#include "base/identifier.hpp"
#include "store/records/payment_reminder.hpp"
#include "store/rows/connection.hpp"
#include "store/transaction.hpp"

namespace korvanta::store {

// The level column is the key of the letter data's level.
Result<void> insert_payment_reminder_row(Transaction& tx, const PaymentReminder& reminder);

// The reminders of one invoice, oldest first, then in the order they were written.
Result<std::vector<PaymentReminder>> list_payment_reminders(Connection connection, const Identifier& organization_id,
                                                            const Identifier& invoice_id);

}  // namespace korvanta::store
