// The payment rows beyond the record's own insert and lookup (store/records/payment.hpp): the
// lookup the reversal checks before writing, and the sum every balance starts from.
#pragma once

#include <optional>

#include "base/error.hpp"
#include "base/identifier.hpp"
#include "base/money.hpp"
#include "store/records/payment.hpp"
#include "store/rows/connection.hpp"

namespace korvanta::store {

// The reversal naming this payment, if any.
Result<std::optional<Payment>> find_reversal_of_payment(Connection connection, const Identifier& organization_id,
                                                        const Identifier& payment_id);
// Reversals count with their negative amounts; 0 without payments. SQLite refuses a sum beyond
// the signed 64-bit range ("integer overflow"), so it never wraps.
Result<Money> sum_payments_of_document(Connection connection, const Identifier& organization_id,
                                       const Identifier& document_id);

}  // namespace korvanta::store
