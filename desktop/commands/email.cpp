// The e-mail commands: the e-mail set-up and templates, preparing, sending and listing messages.
// The credential store and the mail server are never asked while the store mutex is held: a slow
// or prompting keyring, or a slow server, holds up no other command's database work.
#include <string>
#include <utility>

#include "core/email/email_message.hpp"
#include "core/email/email_services.hpp"
#include "core/email/prepared_email.hpp"
#include "core/email/sent_email.hpp"
#include "desktop/commands/body_frame.hpp"
#include "desktop/commands/command_row.hpp"
#include "desktop/mail/mail_message.hpp"
#include "store/queries/sent_email_list.hpp"
#include "store/rows/record_row.hpp"

namespace korvanta::desktop {

namespace {

constexpr std::string_view test_subject = "Korvanta: Testnachricht";
constexpr std::string_view test_body = "Diese Testnachricht bestätigt, dass Korvanta über Ihr E-Mail-Konto senden kann.";

CommandError secure_storage_error(std::string_view text) {
  return command_error_with_message(CommandErrorKind::Email, "secure_storage_unavailable",
                                    "secure storage unavailable: " + std::string(text));
}

// {email, invalid_message | smtp_auth_failed | smtp_rejected | smtp_connection_failed, the text}.
CommandError map_smtp_error(const mail::MailError& error) {
  return command_error_with_message(CommandErrorKind::Email, std::string(mail::mail_error_code(error.kind)), error.text);
}

// What sending needs of the account; it lives only while one command runs.
struct MailAccount {
  core::EmailSettings settings;
  std::string password;
};

// The settings under the store mutex, then the password outside it. A stored empty password
// counts as a password.
CommandResult<MailAccount> load_mail_account(AppState& state) {
  auto settings = TRY(run_read_body(state, [](store::Store& store, const store::OperationContext& context) {
    return store::read_transaction(
        store, [&](store::Transaction& tx) { return core::load_email_settings(tx, context.organization_id); });
  }));
  if (!settings) {
    return std::unexpected(
        command_error_new(CommandErrorKind::Email, "email_not_configured", "no mail account configured"));
  }
  auto password = state.secret_store().get(smtp_password_account);
  if (!password) return std::unexpected(secure_storage_error(password.error()));
  if (!*password) {
    return std::unexpected(command_error_new(CommandErrorKind::Email, "email_password_missing", "no SMTP password stored"));
  }
  return MailAccount{std::move(settings->value), std::move(**password)};
}

// Builds the message and hands it to the shared transport, with no lock of the state held.
CommandResult<mail::BuiltMail> build_and_send(AppState& state, const MailAccount& account,
                                              const mail::OutgoingMail& outgoing) {
  auto built = mail::build_mail_message(account.settings, outgoing, now_millis());
  if (!built) return std::unexpected(map_smtp_error(built.error()));
  if (auto sent = state.mail_transport().send(account.settings, account.password, *built); !sent) {
    return std::unexpected(map_smtp_error(sent.error()));
  }
  return std::move(*built);
}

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
  auto settings = TRY(c.args.payload("settings", read_json<core::EmailSettings>));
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
  auto templates = TRY(c.args.payload("templates", read_json<core::EmailTemplates>));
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
  return answer(found_or_not_found(run_read_body(*state,
                                                 [&](store::Store& store, const store::OperationContext& context) {
                                                   return core::prepare_email(store, context, document);
                                                 }),
                                   "case_document"),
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
// server; another message under the id is refused before anything goes out.
Outcome send_email(Call& c) {
  AppState* state = TRY(c.state());
  auto op_id = TRY(c.args.text("opId"));
  auto input = TRY(c.args.payload("input", read_json<core::SendEmailInput>));
  const Identifier op = TRY(parse_id(op_id));
  std::optional<Identifier> job_id;
  if (input.job_id) job_id = TRY(parse_id(*input.job_id));
  std::vector<Identifier> document_ids;
  for (const auto& text : input.document_ids) document_ids.push_back(TRY(parse_id(text)));

  const MailAccount account = TRY(load_mail_account(*state));
  auto mail = TRY(run_read_body(*state, [&](store::Store& store, const store::OperationContext& context) {
    return core::load_mail_attachments(store, context, input, document_ids, job_id, account.settings);
  }));
  if (auto earlier = TRY(run_read_transaction_body(*state, [&](store::Transaction& tx,
                                                               const store::OperationContext& context) {
        return core::find_recorded_send(tx, context, op, job_id, mail.data);
      }))) {
    return JsonAnswer{store::record_text(*earlier)};
  }

  mail::OutgoingMail outgoing;
  outgoing.to = mail.data.to;
  outgoing.cc = mail.data.cc;
  outgoing.bcc = mail.data.bcc;
  outgoing.subject = mail.data.subject;
  outgoing.body = mail.data.body;
  for (auto& file : mail.files) {
    outgoing.attachments.push_back({std::move(file.file_name), std::move(file.content_type),
                                    std::vector<std::uint8_t>(file.bytes.begin(), file.bytes.end())});
  }
  const mail::BuiltMail built = TRY(build_and_send(*state, account, outgoing));

  mail.data.message_id = built.message_id;
  return answer(run_write_body(*state,
                               [&](store::Transaction& tx, const store::OperationContext& context) {
                                 return core::email_record_sent(tx, context, op, job_id, mail.data);
                               }),
                store::record_text<store::EmailMessage>);
}

// A fixed message to one address, to check the account; nothing is recorded. With bcc_self the
// build adds the sender's copy.
Outcome send_test_email(Call& c) {
  AppState* state = TRY(c.state());
  auto to = TRY(c.args.text("to"));
  const MailAccount account = TRY(load_mail_account(*state));
  store::EmailMessageData data;
  data.to = {std::move(to)};
  data.subject = test_subject;
  data.body = test_body;
  auto valid = core::validate_email_message(std::move(data));
  if (!valid) return std::unexpected(Rejection(command_error_from_core(std::move(valid).error())));
  mail::OutgoingMail outgoing;
  outgoing.to = std::move(valid->to);
  outgoing.subject = std::move(valid->subject);
  outgoing.body = std::move(valid->body);
  TRY(build_and_send(*state, account, outgoing));
  return JsonAnswer{"null"};
}

constexpr CommandRow kRows[] = {
    {"get_email_setup", Runs::here, get_email_setup},
    {"update_email_settings", Runs::here, update_email_settings},
    {"update_email_templates", Runs::here, update_email_templates},
    {"prepare_email", Runs::here, prepare_email},
    {"list_sent_emails", Runs::here, list_sent_emails},
    {"send_email", Runs::pool, send_email},
    {"send_test_email", Runs::pool, send_test_email},
};

}  // namespace

CommandRows email_rows() { return kRows; }

}  // namespace korvanta::desktop
