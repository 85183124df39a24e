/*
 * Computes what is still open on a document and its payment state. Both overloads end in the same
 * calculation, and the JSON comes from the header's field list.
 */
#include "core/invoice/balance.hpp"

#include "store/queries/issued_documents.hpp"
#include "store/records/record_json.hpp"

namespace korvanta::core::invoice {

Result<DocumentBalance> document_balance(Money gross, Money paid, bool cancelled) {
  // Returns before the subtraction, so a cancelled document cannot fail on its range.
  if (cancelled) return DocumentBalance{gross, paid, 0, PaymentState::cancelled};
  const Money outstanding = TRY(subtract_amounts(gross, paid));
  // Paid is tested first, so gross 0 with paid 0 is open. Gross 10000 with paid 12000 leaves -2000
  // and falls through to overpaid.
  const PaymentState state = paid == 0          ? PaymentState::open
                             : outstanding > 0  ? PaymentState::partially_paid
                             : outstanding == 0 ? PaymentState::paid
                                                : PaymentState::overpaid;
  return DocumentBalance{gross, paid, outstanding, state};
}

Result<DocumentBalance> document_balance(Money gross, const store::BalanceInputs& inputs) {
  return document_balance(gross, inputs.paid, inputs.cancelled);
}

OrderedJson write_document_balance(const DocumentBalance& balance) { return OrderedJson(balance); }

}  // namespace korvanta::core::invoice
