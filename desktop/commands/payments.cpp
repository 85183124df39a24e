// The payment commands: recording a payment against an issued invoice and reversing one.
#include <string>
#include <utility>

#include "core/payments/payment_service.hpp"
#include "desktop/commands/body_frame.hpp"
#include "desktop/commands/command_row.hpp"
#include "store/records/record_json.hpp"

namespace korvanta::desktop {

namespace {

namespace payments = core::payments;

// Passed to the write frame by both commands below, so recording and reversing answer a payment in
// the same JSON form.
std::string payment_text(const store::Payment& payment) { return to_compact_text(OrderedJson(payment)); }

Outcome record_payment(Call& c) {
  AppState* state = TRY(c.state());
  auto op_id = TRY(c.args.text("opId"));
  auto input = TRY(c.args.payload("input", read_json<payments::PaymentInput>));
  // Parsed only after both arguments have been read, so a missing argument is refused before a
  // malformed id, and both before the store is touched.
  const Identifier op = TRY(parse_id(op_id));
  return answer(run_write_body(*state,
                               [&](store::Transaction& tx, const store::OperationContext& context) {
                                 // The lambda holds input by reference and gives it up here, so it
                                 // is good for one run only; a second run could find it already
                                 // emptied.
                                 return payments::payment_record(tx, context, op, std::move(input));
                               }),
                payment_text);
}

// Answers the reversal, not the payment it reverses.
Outcome reverse_payment(Call& c) {
  AppState* state = TRY(c.state());
  auto op_id = TRY(c.args.text("opId"));
  auto payment_id = TRY(c.args.text("paymentId"));
  auto reversed_on = TRY(c.args.date("reversedOn"));
  auto reason = TRY(c.args.text("reason"));
  const Identifier op = TRY(parse_id(op_id));
  // The operation id is parsed first, so when both ids are malformed the refusal is the one for
  // opId.
  const Identifier payment = TRY(parse_id(payment_id));
  return answer(run_write_body(*state,
                               [&](store::Transaction& tx, const store::OperationContext& context) {
                                 // Both ids go in: op names this operation, payment the record
                                 // being reversed. The reason is moved out, so this lambda too
                                 // must run only once.
                                 return payments::payment_reverse(tx, context, op, payment, reversed_on,
                                                                  std::move(reason));
                               }),
                payment_text);
}

// Each row ties a command name to its handler, its arguments and its answer type. The argument
// names and kinds must match what the handler reads from c.args, so a change to one needs the same
// change in the other.
constexpr CommandRow kRows[] = {
    {"record_payment", Runs::here, record_payment, {text("opId"), payload<payments::PaymentInput>("input")},
     answers<store::Payment>},
    {"reverse_payment", Runs::here, reverse_payment,
     {text("opId"), text("paymentId"), date("reversedOn"), text("reason")}, answers<store::Payment>},
};

}  // namespace

CommandRows payment_rows() { return kRows; }

}  // namespace korvanta::desktop
