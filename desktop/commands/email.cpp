// The e-mail commands: the e-mail set-up and templates, preparing, sending and listing messages.
// The credential store and the mail server are never asked while the store mutex is held: a slow
// or prompting keyring, or a slow server, holds up no other command's database work. How a
// message is sent and recorded is core's (core/email/email_send.hpp).
#include <string>
#include <utility>

#include "core/email/email_send.hpp"
#include "core/email/prepared_email.hpp"
#include "core/email/sent_email.hpp"
#include "core/email/settings_service.hpp"
#include "desktop/commands/body_frame.hpp"
#include "desktop/commands/command_row.hpp"
#include "desktop/mail/mail_message.hpp"
#include "store/queries/sent_email_list.hpp"
#include "store/records/record_json.hpp"
#include "store/rows/record_row.hpp"

namespace korvanta::desktop {

namespace {

CommandError secure_storage_error(const SystemFailure& failure) {
  return command_error(CommandErrorKind::Email, "secure_storage_unavailable",
                       "secure storage unavailable: " + failure.text);
}

// {email, invalid_message | smtp_auth_failed | smtp_rejected | smtp_connection_failed, the text}.
CommandError map_smtp_error(const mail::MailError& error) {
  return command_error(CommandErrorKind::Email, std::string(mail::mail_error_code(error.kind)), error.text);
}

// The sending workflows' way to the store (the body frames), the credential store and the shared
// transport (core/email/email_send.hpp).
class MailShell {
 public:
  using Error = CommandError;

  explicit MailShell(AppState& state) : state_(state) {}

  template <class Read>
  auto read(Read&& read) {
    return run_read_body(state_, std::forward<Read>(read));
  }
  template <class Operation>
  auto write(Operation&& operation) {
    return run_write_body(state_, std::forward<Operation>(operation));
  }
  static CommandError refused(core::ServiceError error) { return command_error_from_service(std::move(error)); }

  CommandResult<std::optional<std::string>> password() const {
    auto password = state_.secret_store().get(smtp_password_account);
    if (!password) return std::unexpected(secure_storage_error(password.error()));
    return std::move(*password);
  }

  // Builds the message and hands it to the transport, with no lock of the state held.
  CommandResult<std::string> submit(const store::EmailSettings& settings, std::string_view password,
                                    const core::MailToSend& mail) const {
    mail::OutgoingMail outgoing;
    outgoing.to = mail.data.to;
    outgoing.cc = mail.data.cc;
    outgoing.bcc = mail.data.bcc;
    outgoing.subject = mail.data.subject;
    outgoing.body = mail.data.body;
    for (const auto& file : mail.files) {
      outgoing.attachments.push_back(
          {file.file_name, file.content_type, std::vector<std::uint8_t>(file.bytes.begin(), file.bytes.end())});
    }
    auto built = mail::build_mail_message(settings, outgoing, now_millis());
    if (!built) return std::unexpected(map_smtp_error(built.error()));
    if (auto sent = state_.mail_transport().send(settings, password, *built); !sent) {
      return std::unexpected(map_smtp_error(sent.error()));
    }
    return std::move(built->message_id);
  }

 private:
  AppState& state_;
};

Outcome get_email_setup(Call& c) {
  AppState* state = TRY(c.state());
  // Only whether a password is stored leaves this step; the password itself is dropped here.
  auto password = state->secret_store().get(smtp_password_account);
  if (!password) return std::unexpected(Rejection(secure_storage_error(password.error())));
  const bool password_set = password->has_value();
  return answer(run_read_body(*state,
                              [&](store::Store& store, const store::OperationContext& context) {
                                return core::read_email_setup(store, context.organization_id, password_set);
                              }),
                core::email_setup_text);
}

// The settings are saved first; the password is stored or deleted only after that succeeded
// (also on a replay, which tries the password again), so a refused save leaves it as it was.
Outcome update_email_settings(Call& c) {
  AppState* state = TRY(c.state());
  auto op_id = TRY(c.args.text("opId"));
  auto expected_version = TRY(c.args.optional_version("expectedVersion"));
  auto settings = TRY(c.args.payload("settings", read_json<store::EmailSettings>));
  auto password = TRY(c.args.optional_text("password"));
  const Identifier op = TRY(parse_id(op_id));
  const std::uint64_t version =
      TRY(run_write_body(*state, [&](store::Transaction& tx, const store::OperationContext& context) {
        return core::email_settings_update(tx, context, op, expected_version, settings);
      }));
  if (password) {
    auto& secrets = state->secret_store();
    auto stored = password->empty() ? secrets.remove(smtp_password_account) : secrets.set(smtp_password_account, *password);
    if (!stored) return std::unexpected(Rejection(secure_storage_error(stored.error())));
  }
  return JsonAnswer{setting_version_text(version)};
}

Outcome update_email_templates(Call& c) {
  AppState* state = TRY(c.state());
  auto op_id = TRY(c.args.text("opId"));
  auto expected_version = TRY(c.args.optional_version("expectedVersion"));
  auto templates = TRY(c.args.payload("templates", read_json<store::EmailTemplates>));
  const Identifier op = TRY(parse_id(op_id));
  return answer(run_write_body(*state,
                               [&](store::Transaction& tx, const store::OperationContext& context) {
                                 return core::email_templates_update(tx, context, op, expected_version, templates);
                               }),
                setting_version_text);
}

// Holds the store for all its reads, so the proposal is of one moment.
Outcome prepare_email(Call& c) {
  AppState* state = TRY(c.state());
  auto document_id = TRY(c.args.text("documentId"));
  const Identifier document = TRY(parse_id(document_id));
  return answer(run_read_body(*state,
                              [&](store::Store& store, const store::OperationContext& context) {
                                return found_or_not_found(core::prepare_email(store, context, document),
                                                          "case_document");
                              }),
                core::prepared_email_text);
}

Outcome list_sent_emails(Call& c) {
  AppState* state = TRY(c.state());
  auto job_id = TRY(c.args.text("jobId"));
  const Identifier job = TRY(parse_id(job_id));
  return answer(run_read_body(*state,
                              [&](store::Store& store, const store::OperationContext& context) {
                                return store::store_list_sent_emails(store.connection, context.organization_id, job);
                              }),
                store::record_list_text<store::EmailMessage>);
}

// A send retried under its operation id answers what the first one recorded and connects to no
// server, also while the first is still sending; another message under the id is refused before
// anything goes out.
Outcome send_email(Call& c) {
  AppState* state = TRY(c.state());
  auto op_id = TRY(c.args.text("opId"));
  auto input = TRY(c.args.payload("input", read_json<core::SendEmailInput>));
  const Identifier op = TRY(parse_id(op_id));
  std::optional<Identifier> job_id;
  if (input.job_id) job_id = TRY(parse_id(*input.job_id));
  std::vector<Identifier> document_ids;
  for (const auto& text : input.document_ids) document_ids.push_back(TRY(parse_id(text)));
  MailShell shell(*state);
  return answer(core::send_email(shell, state->send_holds(), op, input, document_ids, job_id),
                store::record_text<store::EmailMessage>);
}

Outcome send_test_email(Call& c) {
  AppState* state = TRY(c.state());
  auto to = TRY(c.args.text("to"));
  MailShell shell(*state);
  return answer(core::send_test_email(shell, std::move(to)));
}

using store::EmailMessage;

constexpr CommandRow kRows[] = {
    {"get_email_setup", Runs::here, get_email_setup, {}, answers<core::EmailSetupAnswer>},
    {"update_email_settings", Runs::here, update_email_settings,
     {text("opId"), optional_version("expectedVersion"), payload<store::EmailSettings>("settings"),
      optional_text("password")},
     answers<std::uint64_t>},
    {"update_email_templates", Runs::here, update_email_templates,
     {text("opId"), optional_version("expectedVersion"), payload<store::EmailTemplates>("templates")},
     answers<std::uint64_t>},
    {"prepare_email", Runs::here, prepare_email, {text("documentId")}, answers<core::PreparedEmail>},
    {"list_sent_emails", Runs::here, list_sent_emails, {text("jobId")}, answers<std::vector<EmailMessage>>},
    {"send_email", Runs::pool, send_email, {text("opId"), payload<core::SendEmailInput>("input")},
     answers<EmailMessage>},
    {"send_test_email", Runs::pool, send_test_email, {text("to")}, answers_null},
};

}  // namespace

CommandRows email_rows() { return kRows; }

}  // namespace korvanta::desktop
