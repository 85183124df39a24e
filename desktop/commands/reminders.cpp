// The reminder commands: the reminder settings, and previewing, issuing and listing the payment
// reminders of an invoice.
#include <optional>
#include <string>
#include <utility>

#include <fmt/format.h>

#include "core/document_settings.hpp"
#include "core/payments/reminder_settings.hpp"
#include "core/payments/reminders.hpp"
#include "core/services/helpers.hpp"
#include "desktop/commands/body_frame.hpp"
#include "desktop/commands/command_row.hpp"
#include "desktop/log.hpp"
#include "documents/issued_builders.hpp"
#include "documents/logo.hpp"
#include "documents/render_pdf.hpp"
#include "store/files/document_files.hpp"
#include "store/records/record_json.hpp"

namespace korvanta::desktop {

namespace {

namespace payments = core::payments;

std::string reminder_data_text(const payments::ReminderData& data) { return to_compact_text(OrderedJson(data)); }

Outcome get_reminder_settings(Call& c) {
  AppState* state = TRY(c.state());
  return answer(run_read_transaction_body(*state,
                                          [](store::Transaction& tx, const store::OperationContext& context) {
                                            return payments::load_reminder_settings(tx, context.organization_id);
                                          }),
                payments::reminder_settings_answer);
}

Outcome update_reminder_settings(Call& c) {
  AppState* state = TRY(c.state());
  auto op_id = TRY(c.args.text("opId"));
  auto expected_version = TRY(c.args.optional_version("expectedVersion"));
  auto settings = TRY(c.args.payload("settings", read_json<payments::ReminderSettings>));
  const Identifier op = TRY(parse_id(op_id));
  return answer(run_write_body(*state,
                               [&](store::Transaction& tx, const store::OperationContext& context) {
                                 return payments::reminder_settings_update(tx, context, op, expected_version,
                                                                           std::move(settings));
                               }),
                setting_version_text);
}

Outcome invoice_reminders(Call& c) {
  AppState* state = TRY(c.state());
  auto id = TRY(c.args.text("id"));
  const Identifier invoice = TRY(parse_id(id));
  return answer(run_read_transaction_body(*state,
                                          [&](store::Transaction& tx, const store::OperationContext& context) {
                                            return payments::invoice_reminder_overview(tx, context, invoice);
                                          }),
                payments::reminder_overview_answer);
}

// Computes the letter as issuing would, and writes nothing.
Outcome preview_payment_reminder(Call& c) {
  AppState* state = TRY(c.state());
  auto request = TRY(c.args.payload("request", read_json<payments::ReminderRequest>));
  return answer(run_read_transaction_body(*state,
                                          [&](store::Transaction& tx, const store::OperationContext& context) {
                                            return payments::compute_reminder(tx, context, request);
                                          }),
                reminder_data_text);
}

// What the letter is printed from: its data and the invoice read together, then the logo of now.
struct ReminderLetter {
  payments::ReminderData printed;
  core::invoice::IssuedDocument invoice;
  std::optional<documents::LogoImage> logo;
};

Result<ReminderLetter> read_reminder_letter(store::Store& store, const store::OperationContext& context,
                                            const payments::ReminderRequest& request) {
  auto read = store::read_transaction(store, [&](store::Transaction& tx) -> Result<ReminderLetter> {
    ReminderLetter letter;
    letter.printed = TRY(payments::compute_reminder(tx, context, request));
    letter.invoice = TRY(core::load_or_not_found<core::invoice::IssuedDocument>(tx, context, request.invoice_id));
    return letter;
  });
  ReminderLetter letter = TRY(std::move(read));
  const auto settings = TRY(store::read_transaction(
      store, [&](store::Transaction& tx) { return core::load_document_settings(tx, context.organization_id); }));
  letter.logo = TRY(documents::load_logo_asset(store, settings.value));
  return letter;
}

// The whole run holds the store: no other command comes between the letter printed and the
// reminder recorded. The write computes the letter again all the same, so what is stored is what
// was printed. A PDF this run added to the file store is taken back when the write fails, so a
// refused issue leaves nothing behind.
CommandResult<payments::PaymentReminder> issue_reminder_letter(AppState& state, const Identifier& op,
                                                               const payments::ReminderRequest& request) {
  auto guard = state.lock_store();
  if (!guard.is_open()) return std::unexpected(database_unavailable_error());
  store::Store& store = guard.store();
  const auto mapped = [](CoreError error) { return std::unexpected(command_error_from_core(std::move(error))); };
  auto context = store::operation_context(store);
  if (!context) return mapped(std::move(context).error());

  auto issued = store::read_transaction(
      store, [&](store::Transaction& tx) { return payments::find_issued_reminder(tx, *context, op, request); });
  if (!issued) return mapped(std::move(issued).error());
  if (*issued) return std::move(**issued);

  auto letter = read_reminder_letter(store, *context, request);
  if (!letter) return mapped(std::move(letter).error());
  const auto built = documents::build_reminder_document(letter->invoice.snapshot, letter->printed,
                                                        letter->logo ? &*letter->logo : nullptr);
  auto pdf = documents::render_pdf(built.data, built.assets);
  if (!pdf) return std::unexpected(pdf_render_error(pdf.error()));
  auto kept = store::store_keep_generated_pdf(store, *pdf);
  if (!kept) return mapped(std::move(kept).error());

  auto reminder = store::write_transaction(store, [&](store::Transaction& tx) {
    return payments::payment_reminder_issue(tx, *context, op, request, letter->printed, kept->file);
  });
  if (!reminder) {
    if (auto discarded = store::store_discard_generated_pdf(store, *kept); !discarded) {
      write_log("WARN", fmt::format("reminder letter {} left in the file store: {}", kept->file.sha256,
                                    discarded.error().message()));
    }
    return mapped(std::move(reminder).error());
  }
  return std::move(*reminder);
}

Outcome issue_payment_reminder(Call& c) {
  AppState* state = TRY(c.state());
  auto op_id = TRY(c.args.text("opId"));
  auto request = TRY(c.args.payload("request", read_json<payments::ReminderRequest>));
  const Identifier op = TRY(parse_id(op_id));
  return answer(issue_reminder_letter(*state, op, request),
                store::record_text<payments::PaymentReminder>);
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
