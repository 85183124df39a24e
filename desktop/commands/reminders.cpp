// The reminder commands: the reminder settings, and previewing, issuing and listing the payment
// reminders of an invoice.
#include <string>
#include <utility>

#include "core/payments/reminder_settings.hpp"
#include "core/payments/reminders.hpp"
#include "desktop/commands/body_frame.hpp"
#include "desktop/commands/command_row.hpp"
#include "desktop/commands/rendered_pdf.hpp"
#include "documents/issued_builders.hpp"
#include "store/records/record_json.hpp"

namespace korvanta::desktop {

namespace {

namespace payments = core::payments;

// Gives the computed reminder data as JSON. Only the preview uses it; issuing answers the stored
// reminder record instead.
std::string reminder_data_text(const store::ReminderData& data) { return to_compact_text(OrderedJson(data)); }

// Takes no arguments: the settings are looked up by the organization of the operation context.
Outcome get_reminder_settings(Call& c) {
  AppState* state = TRY(c.state());
  return answer(run_read_body(*state,
                              [](store::Transaction& tx, const store::OperationContext& context) {
                                return payments::load_reminder_settings(tx, context.organization_id);
                              }),
                payments::reminder_settings_answer);
}

// Answers the new version alone, so a caller that wants to show the stored settings has to read
// them again.
Outcome update_reminder_settings(Call& c) {
  AppState* state = TRY(c.state());
  auto op_id = TRY(c.args.text("opId"));
  // An absent version is passed on as absent, not replaced by a number, which leaves the decision
  // to the core function.
  auto expected_version = TRY(c.args.optional_version("expectedVersion"));
  auto settings = TRY(c.args.payload("settings", read_json<store::ReminderSettings>));
  const Identifier op = TRY(parse_id(op_id));
  return answer(run_write_body(*state,
                               [&](store::Transaction& tx, const store::OperationContext& context) {
                                 // The settings are moved out of the captured variable, so the
                                 // lambda must not run twice for one call.
                                 return payments::reminder_settings_update(tx, context, op, expected_version,
                                                                           std::move(settings));
                               }),
                setting_version_text);
}

// A plain read for one invoice, hence no operation id. A malformed invoice id is refused before
// the store is used.
Outcome invoice_reminders(Call& c) {
  AppState* state = TRY(c.state());
  auto id = TRY(c.args.text("id"));
  const Identifier invoice = TRY(parse_id(id));
  return answer(run_read_body(*state,
                              [&](store::Transaction& tx, const store::OperationContext& context) {
                                return payments::invoice_reminder_overview(tx, context, invoice);
                              }),
                payments::reminder_overview_answer);
}

// Computes the letter as issuing would, and writes nothing.
Outcome preview_payment_reminder(Call& c) {
  AppState* state = TRY(c.state());
  // The same request type that issue_payment_reminder takes, so a previewed request can be sent on
  // unchanged, with only an opId added.
  auto request = TRY(c.args.payload("request", read_json<payments::ReminderRequest>));
  return answer(run_read_body(*state,
                              [&](store::Transaction& tx, const store::OperationContext& context) {
                                return payments::compute_reminder(tx, context, request);
                              }),
                reminder_data_text);
}

// Issuing runs in three steps: prepare the letter from the store, render it to PDF bytes, then
// record the reminder together with its file. The letter from the first step is handed to both
// later ones, so they work from the same data.
Outcome issue_payment_reminder(Call& c) {
  AppState* state = TRY(c.state());
  auto op_id = TRY(c.args.text("opId"));
  auto request = TRY(c.args.payload("request", read_json<payments::ReminderRequest>));
  const Identifier op = TRY(parse_id(op_id));
  // The frame passes each step's result to the next. The last argument tells it how to treat a
  // file that was already written when the recording is refused.
  return answer(run_file_write_body(
                    *state,
                    [&](store::Store& store, const store::OperationContext& context) {
                      // Gathers what the rendering needs (the invoice, the printed data and the
                      // logo if there is one), so the next step can leave its store parameter
                      // unused.
                      return payments::prepare_reminder_letter(store, context, op, request);
                    },
                    [](store::Store&, const payments::ReminderLetter& letter) {
                      // The logo is optional: the builder gets a pointer into the letter, or null
                      // when there is none. The pointer is valid only as long as the letter, so it
                      // must not be kept beyond this step. A failed rendering comes back as a
                      // command error and not as an empty PDF.
                      return rendered_pdf(documents::build_reminder_document(letter.invoice.snapshot, letter.printed,
                                                                             letter.logo ? &*letter.logo : nullptr));
                    },
                    [&](store::Transaction& tx, const store::OperationContext& context,
                        const payments::ReminderLetter& letter, const store::DocumentFile& file) {
                      // Records letter.printed, the very data the PDF was built from, so the
                      // stored reminder and its document agree. Computing it anew here could let
                      // the two drift apart.
                      return payments::payment_reminder_issue(tx, context, op, request, letter.printed, file);
                    },
                    RefusedFile::taken_back),
                store::record_text<store::PaymentReminder>);
}

// Argument names and kinds here must match what each handler reads. Only the two commands that
// write, update_reminder_settings and issue_payment_reminder, take an opId. The preview and issue
// rows differ in their answers: computed data for the one, the stored record for the other.
constexpr CommandRow kRows[] = {
    {"get_reminder_settings", Runs::here, get_reminder_settings, {}, answers<payments::ReminderSettingsAnswer>},
    {"update_reminder_settings", Runs::here, update_reminder_settings,
     {text("opId"), optional_version("expectedVersion"), payload<store::ReminderSettings>("settings")},
     answers<std::uint64_t>},
    {"invoice_reminders", Runs::here, invoice_reminders, {text("id")}, answers<payments::ReminderOverview>},
    {"preview_payment_reminder", Runs::here, preview_payment_reminder,
     {payload<payments::ReminderRequest>("request")}, answers<store::ReminderData>},
    {"issue_payment_reminder", Runs::here, issue_payment_reminder,
     {text("opId"), payload<payments::ReminderRequest>("request")}, answers<store::PaymentReminder>},
};

}  // namespace

// The one function here outside the unnamed namespace, so other code reaches the handlers only
// through these rows.
CommandRows reminder_rows() { return kRows; }

}  // namespace korvanta::desktop
