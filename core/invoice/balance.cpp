#include "core/invoice/balance.hpp"

#include "store/queries/issued_documents.hpp"

namespace korvanta::core::invoice {

Result<DocumentBalance> document_balance(Money gross, Money paid, bool cancelled) {
  if (cancelled) return DocumentBalance{gross, paid, 0, PaymentState::cancelled};
  const Money outstanding = TRY(subtract_amounts(gross, paid));
  const PaymentState state = paid == 0          ? PaymentState::open
                             : outstanding > 0  ? PaymentState::partially_paid
                             : outstanding == 0 ? PaymentState::paid
                                                : PaymentState::overpaid;
  return DocumentBalance{gross, paid, outstanding, state};
}

Result<DocumentBalance> document_balance(Money gross, const store::BalanceInputs& inputs) {
  return document_balance(gross, inputs.paid, inputs.cancelled);
}

OrderedJson write_document_balance(const DocumentBalance& balance) {
  OrderedJson json = OrderedJson::object();
  json["gross"] = balance.gross;
  json["paid"] = balance.paid;
  json["outstanding"] = balance.outstanding;
  json["state"] = payment_state_key(balance.state);
  return json;
}

}  // namespace korvanta::core::invoice
