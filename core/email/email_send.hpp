// Sending mail: a message with case documents, recorded in the sent-mail log (send_email), and
// the fixed message that checks the account (send_test_email). What lies outside the domain
// comes from the `Shell` the command layer hands in:
//
//   using Error = ...;                    the command's failure
//   read(f) -> expected<T, Error>         f(store::Store&, const store::OperationContext&) ->
//                                         Result<T> or ServiceResult<T>, under one hold of the store
//   write(f) -> expected<T, Error>        f(store::Transaction&, const store::OperationContext&) ->
//                                         Result<T>, in a write transaction under one hold
//   refused(ServiceError) -> Error        a refusal of the workflow's own, in the shell's terms
//   password() -> expected<optional<string>, Error>
//                                         the account's password from the credential store
//   submit(settings, password, const MailToSend&) -> expected<string, Error>
//                                         the message built and handed to the mail server; its
//                                         Message-ID once the server has accepted it
//
// send_email, in this order:
//   1. the account (load_mail_account): the settings under one hold of the store, then the password;
//   2. the operation id held: a second send under the same id waits here until the first has
//      ended;
//   3. under one hold of the store, the attachments read and the message checked, then what an
//      earlier send under the id recorded (prepare_send): that record is the answer, and nothing
//      goes out;
//   4. the message handed to the mail server;
//   5. under a hold of the store, the recording ("email.record_sent").
// Invariants:
//   1. The store is held only inside read and write: never while the credential store or the mail
//      server is asked.
//   2. Of the sends under one operation id at most one is past step 2 at a time, and it ends only
//      after its recording: a send that waited there finds that record in step 3, so the id sends
//      one message however many workers run its retries at once (unless the recording failed).
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "base/error.hpp"
#include "base/expected.hpp"
#include "base/identifier.hpp"
#include "core/email/email_message.hpp"
#include "core/email/email_settings.hpp"
#include "core/email/sent_email.hpp"
#include "core/email/settings_service.hpp"
#include "core/services/operation_holds.hpp"
#include "core/services/refusal.hpp"
#include "store/transaction.hpp"

namespace korvanta::core {

template <class Shell, class T>
using ShellResult = Expected<T, typename Shell::Error>;

// What sending needs of the account; it lives only while one command runs.
struct MailAccount {
  store::EmailSettings settings;
  std::string password;
};

inline constexpr std::string_view kTestMailSubject = "Korvanta: Testnachricht";
inline constexpr std::string_view kTestMailBody =
    "Diese Testnachricht bestätigt, dass Korvanta über Ihr E-Mail-Konto senden kann.";

// No settings saved: {email, "email_not_configured"}; no password stored: {email,
// "email_password_missing"}. A stored empty password counts as a password.
template <class Shell>
ShellResult<Shell, MailAccount> load_mail_account(Shell& shell) {
  auto settings = TRY(shell.read([](store::Store& store, const store::OperationContext& context) {
    return store::read_transaction(
        store, [&](store::Transaction& tx) { return load_email_settings(tx, context.organization_id); });
  }));
  if (!settings) {
    return std::unexpected(
        shell.refused(Refusal{RefusalKind::email, "email_not_configured", "no mail account configured"}));
  }
  auto password = TRY(shell.password());
  if (!password) {
    return std::unexpected(shell.refused(Refusal{RefusalKind::email, "email_password_missing", "no SMTP password stored"}));
  }
  return MailAccount{std::move(settings->value), std::move(*password)};
}

// `document_ids` and `job_id` are the input's ids, parsed, in its order.
template <class Shell>
ShellResult<Shell, store::EmailMessage> send_email(Shell& shell, OperationHolds& holds, const Identifier& operation_id,
                                                   const SendEmailInput& input,
                                                   const std::vector<Identifier>& document_ids,
                                                   const std::optional<Identifier>& job_id) {
  const MailAccount account = TRY(load_mail_account(shell));
  const OperationHolds::Hold hold = holds.hold(operation_id);
  auto prepared = TRY(shell.read([&](store::Store& store, const store::OperationContext& context) {
    return prepare_send(store, context, operation_id, input, document_ids, job_id, account.settings);
  }));
  if (auto* earlier = std::get_if<store::EmailMessage>(&prepared)) return std::move(*earlier);
  MailToSend& mail = std::get<MailToSend>(prepared);
  mail.data.message_id = TRY(shell.submit(account.settings, account.password, mail));
  return shell.write([&](store::Transaction& tx, const store::OperationContext& context) {
    return email_record_sent(tx, context, operation_id, job_id, mail.data);
  });
}

// To one address; nothing is recorded. With bcc_self the build adds the sender's copy.
template <class Shell>
ShellResult<Shell, void> send_test_email(Shell& shell, std::string to) {
  const MailAccount account = TRY(load_mail_account(shell));
  store::EmailMessageData data;
  data.to = {std::move(to)};
  data.subject = kTestMailSubject;
  data.body = kTestMailBody;
  auto valid = validate_email_message(std::move(data));
  if (!valid) return std::unexpected(shell.refused(std::move(valid).error()));
  TRY(shell.submit(account.settings, account.password, MailToSend{std::move(*valid), {}}));
  return {};
}

}  // namespace korvanta::core
