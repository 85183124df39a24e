// The reminder commands: the reminder settings, and previewing, issuing and listing the payment
// reminders of an invoice.
#include <string>
#include <utility>

#include "core/payments/reminder_settings.hpp"
#include "desktop/commands/body_frame.hpp"
#include "desktop/commands/command_row.hpp"

namespace korvanta::desktop {

namespace {

namespace payments = core::payments;

Outcome get_reminder_settings(Call& c) {
  AppState* state = TRY(c.state());
  return answer(run_read_body(*state,
                              [](store::Store& store, const store::OperationContext& context) {
                                return store::read_transaction(store, [&](store::Transaction& tx) {
                                  return payments::load_reminder_settings(tx, context.organization_id);
                                });
                              }),
                payments::reminder_settings_answer);
}

Outcome update_reminder_settings(Call& c) {
  AppState* state = TRY(c.state());
  auto op_id = TRY(c.args.text("opId"));
  auto expected_version = TRY(c.args.optional_version("expectedVersion"));
  auto settings = TRY(c.args.payload("settings", payments::read_reminder_settings));
  const Identifier op = TRY(parse_id(op_id));
  return answer(run_write_body(*state,
                               [&](store::Transaction& tx, const store::OperationContext& context) {
                                 return payments::reminder_settings_update(tx, context, op, expected_version,
                                                                           std::move(settings));
                               }),
                setting_version_text);
}

Outcome invoice_reminders(Call& c) {
  TRY(c.state());
  TRY(c.args.text("id"));
  return unwired(c);
}

Outcome preview_payment_reminder(Call& c) {
  TRY(c.state());
  TRY(c.args.payload("request", record_form("ReminderRequest")));
  return unwired(c);
}

Outcome issue_payment_reminder(Call& c) {
  TRY(c.state());
  TRY(c.args.text("opId"));
  TRY(c.args.payload("request", record_form("ReminderRequest")));
  return unwired(c);
}

constexpr CommandRow kRows[] = {
    {"get_reminder_settings", Runs::here, get_reminder_settings},
    {"update_reminder_settings", Runs::here, update_reminder_settings},
    {"invoice_reminders", Runs::here, invoice_reminders},
    {"preview_payment_reminder", Runs::here, preview_payment_reminder},
    {"issue_payment_reminder", Runs::here, issue_payment_reminder},
};

}  // namespace

CommandRows reminder_rows() { return kRows; }

}  // namespace korvanta::desktop
