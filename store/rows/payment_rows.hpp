// The payment rows: the one insert (rows are never updated or deleted; the schema refuses both),
// the lookups the payment actions check before writing, and the sum every balance starts from.
#pragma once

#include <optional>

#include "base/error.hpp"
#include "base/identifier.hpp"
#include "base/money.hpp"
#include "store/column.hpp"
#include "store/records/payment.hpp"
#include "store/rows/connection.hpp"
#include "store/transaction.hpp"

namespace korvanta::store {

// The schema's checks and triggers refuse a zero amount, a reversal that does not negate an open
// payment of the same invoice, a second reversal, and any document that is not an invoice of the
// payment's organization; each refusal is a Storage error.
Result<void> insert_payment_row(Transaction& tx, const Payment& payment);

Result<std::optional<Payment>> find_payment(Connection connection, const Identifier& organization_id,
                                            const Identifier& payment_id);
// The reversal naming this payment, if any.
Result<std::optional<Payment>> find_reversal_of_payment(Connection connection, const Identifier& organization_id,
                                                        const Identifier& payment_id);
// Reversals count with their negative amounts; 0 without payments. SQLite refuses a sum beyond
// the signed 64-bit range ("integer overflow"), so it never wraps.
Result<Money> sum_payments_of_document(Connection connection, const Identifier& organization_id,
                                       const Identifier& document_id);

// One row of a select over kPaymentColumns.
ColumnResult<Payment> read_payment_row(const Row& row);
inline constexpr std::string_view kPaymentColumns =
    "id, organization_id, document_id, amount, method, received_on, reference, note, reverses_payment_id, "
    "recorded_at, recorded_by, device_id";

}  // namespace korvanta::store
