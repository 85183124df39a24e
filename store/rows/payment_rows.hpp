// The payment rows beyond the record's own insert and lookup (store/records/payment.hpp): the
// lookups recording and reversing check before writing, and the payments of a document and of a
// period. The sum of a document's payments is one of its balance inputs
// (store/queries/issued_documents.hpp).
#pragma once

#include <optional>
#include <vector>

#include "base/error.hpp"
#include "base/identifier.hpp"
#include "base/date.hpp"
#include "base/money.hpp"
#include "store/records/payment.hpp"
#include "store/rows/connection.hpp"

namespace korvanta::store {

// The reversal naming this payment, if any.
Result<std::optional<Payment>> find_reversal_of_payment(Connection connection, const Identifier& organization_id,
                                                        const Identifier& payment_id);
// The sum of the document's payments without their reversals (the amounts above 0), reversed ones
// included; 0 without any.
Result<Money> find_received_sum(Connection connection, const Identifier& organization_id,
                                const Identifier& document_id);
// Every payment of the document, reversals included, by the day received, then recording time.
Result<std::vector<Payment>> list_payments_of_document(Connection connection, const Identifier& organization_id,
                                                       const Identifier& document_id);
// Reversals included, received from `from` to `to`, both included, in no promised order.
Result<std::vector<Payment>> list_payments_in_period(Connection connection, const Identifier& organization_id,
                                                     Date from, Date to);

}  // namespace korvanta::store
