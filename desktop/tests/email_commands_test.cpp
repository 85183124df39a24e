// The e-mail set-up and the test message through the dispatcher, in process, on a real database
// file, with a credential store that can be made to fail and a transport that records what it is
// handed (the exchange with a real server is the mail tests' business).
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

#include "core/tests/accounting_support.hpp"
#include "desktop/mail/mail_transport.hpp"
#include "desktop/secret_store.hpp"
#include "desktop/tests/test_support.hpp"
#include "store/files/file_store.hpp"
#include "store/records/job.hpp"
#include "store/rows/record_row.hpp"
#include "store/workspace.hpp"

namespace korvanta::desktop {
namespace {

// Counts every use; fails every use with `failure` while it is set.
class ScriptedSecrets final : public SecretStore {
 public:
  // The use is counted before the failure is looked at, so a failed access counts as well.
  SystemResult<std::optional<std::string>> get(std::string_view account) override {
    ++uses;
    if (failure) return std::unexpected(SystemFailure{*failure});
    return memory.get(account);
  }
  SystemResult<void> set(std::string_view account, std::string_view secret) override {
    ++uses;
    if (failure) return std::unexpected(SystemFailure{*failure});
    return memory.set(account, secret);
  }
  SystemResult<void> remove(std::string_view account) override {
    ++uses;
    if (failure) return std::unexpected(SystemFailure{*failure});
    return memory.remove(account);
  }

  // Holds the real entries. Tests reach into it directly to look at or plant a password without
  // raising the count and without meeting the scripted failure.
  MemorySecretStore memory;
  std::optional<std::string> failure;
  int uses = 0;
};

// Owns copies of what one send was given, so a test can look at it after the call has ended.
struct Handed {
  store::EmailSettings settings;
  std::string password;
  mail::BuiltMail mail;
};

class RecordingTransport final : public mail::MailTransport {
 public:
  // Records first and fails afterwards, so a refused message still appears in handed. The password
  // arrives as a view and is copied into a string for keeping.
  Expected<void, mail::MailError> send(const store::EmailSettings& settings, std::string_view password,
                                       const mail::BuiltMail& mail) const override {
    std::lock_guard lock(mutex);
    handed.push_back({settings, std::string(password), mail});
    if (failure) return std::unexpected(*failure);
    return {};
  }

  // send is const in the interface, so the lock and the list it writes to have to be mutable.
  mutable std::mutex mutex;
  mutable std::vector<Handed> handed;
  std::optional<mail::MailError> failure;
};

constexpr std::string_view kSettings =
    R"({"host":"smtp.dellen-doktor.de","port":465,"security":"tls","username":"werkstatt",)"
    R"("from_address":"werkstatt@dellen-doktor.de","from_name":"Dellen-Doktor","reply_to":null,"bcc_self":true})";

// Runs the commands on a state whose credential store and transport are the two doubles above. The
// database has a workspace but no mail account, so tests that need one save it first, with "null"
// as the expected version.
class EmailCommands : public CommandTest {
 protected:
  EmailCommands() {
    auto secrets = std::make_unique<ScriptedSecrets>();
    auto transport = std::make_unique<RecordingTransport>();
    // The plain pointers are taken before the owners are moved into the state; afterwards the
    // unique pointers here are empty.
    secrets_ = secrets.get();
    transport_ = transport.get();
    open_state(std::move(secrets), std::move(transport));
    // Held until the constructor ends, so derived constructors and tests can take the store lock
    // anew.
    auto guard = state_->lock_store();
    store::create_workspace(guard.store(), {"Dellen-Doktor", "PC", "Ina Ober"}).value();
  }

  static std::string op() { return uuid_string(new_id()); }

  // update_email_settings with kSettings; `password` is left out when none.
  std::string save_settings(std::string_view op_id, std::string_view expected, std::optional<std::string> password,
                            std::string_view settings = kSettings) {
    // expected is pasted in as JSON, either a number or the word null, and the settings are JSON
    // text as well. The object stays open here so that a password can still be added before the
    // closing brace.
    std::string args = fmt::format(R"({{"opId":"{}","expectedVersion":{},"settings":{})", op_id, expected, settings);
    if (password) args += R"(,"password":)" + json_string_text(*password);
    return call_text("update_email_settings", args + "}");
  }

  // Looks past the counter and the scripted failure, so checking the password does not disturb
  // what a test measures.
  std::optional<std::string> stored_password() { return secrets_->memory.get(smtp_password_account).value(); }

  // Both objects belong to the state; these pointers are good for as long as it lives.
  ScriptedSecrets* secrets_ = nullptr;
  RecordingTransport* transport_ = nullptr;
};

TEST_F(EmailCommands, PasswordIsKeptReplacedOrDeletedOnlyAfterTheSettingsWereSaved) {
  EXPECT_EQ(ok_text("get_email_setup")["password_set"], false);

  const std::string first = op();
  // "null" stands for no saved settings yet, and the answer is the new version. The following
  // saves therefore have to name 1, 2, 3 and so on.
  EXPECT_EQ(save_settings(first, "null", "geheim"), "ok 1");
  EXPECT_EQ(stored_password(), "geheim");
  const Json setup = ok_text("get_email_setup");
  EXPECT_EQ(setup["password_set"], true);
  EXPECT_EQ(setup["version"], 1);
  EXPECT_EQ(setup["settings"], parsed(kSettings));
  // Searches the whole answer, so the password may not turn up under some other key either;
  // password_set is what the caller learns about it.
  EXPECT_EQ(setup.dump().find("geheim"), std::string::npos);

  // Missing or null keeps it, another text replaces it, an empty one deletes it (twice as well).
  EXPECT_EQ(save_settings(op(), "1", std::nullopt), "ok 2");
  EXPECT_EQ(call_text("update_email_settings",
                      fmt::format(R"({{"opId":"{}","expectedVersion":2,"settings":{},"password":null}})", op(), kSettings)),
            "ok 3");
  EXPECT_EQ(stored_password(), "geheim");
  EXPECT_EQ(save_settings(op(), "3", "neu"), "ok 4");
  EXPECT_EQ(stored_password(), "neu");
  EXPECT_EQ(save_settings(op(), "4", ""), "ok 5");
  EXPECT_EQ(stored_password(), std::nullopt);
  // Deleting a password that is already gone succeeds and still saves the settings as a new
  // version.
  EXPECT_EQ(save_settings(op(), "5", ""), "ok 6");
  EXPECT_EQ(ok_text("get_email_setup")["password_set"], false);

  // A replay answers its version and stores the password again.
  EXPECT_EQ(save_settings(first, "null", "geheim"), "ok 1");
  EXPECT_EQ(stored_password(), "geheim");
}

TEST_F(EmailCommands, ARefusedSaveLeavesTheCredentialStoreUntouched) {
  ASSERT_EQ(save_settings(op(), "null", "geheim"), "ok 1");
  // Taken after the first save, so the comparison at the end covers just the three refused ones.
  const int uses = secrets_->uses;
  // Turns port 465 into 0 by replacing three characters, which leaves the rest of the settings
  // valid.
  const std::string invalid = std::string(kSettings).replace(std::string(kSettings).find("465"), 3, "0");
  EXPECT_EQ(save_settings(op(), "1", "anders", invalid),
            error_of("validation", "validation_failed", "validation failed: port: out_of_range",
                     R"([{"code":"out_of_range","field":"port"}])"));
  // The settings are at version 1, so an expected 7 is a conflict even though 7 is the higher
  // number.
  EXPECT_EQ(save_settings(op(), "7", "anders"),
            error_of("conflict", "setting",
                     "setting email.settings was modified concurrently (expected version 7, current version 1)"));
  EXPECT_EQ(save_settings("x", "1", "anders"), error_of("validation", "invalid_id", "invalid id x"));
  // An equal count means that the store was not even read, let alone changed.
  EXPECT_EQ(secrets_->uses, uses);
  EXPECT_EQ(stored_password(), "geheim");
}

// The database and the credential store cannot be saved together. The settings come first and stay
// saved when the password step fails, and the caller repeats the same operation to finish the job.
TEST_F(EmailCommands, AFailingCredentialStoreIsReportedAndTheSavedSettingsStay) {
  secrets_->failure = "The name org.freedesktop.secrets was not provided";
  const std::string storage_error =
      error_of("email", "secure_storage_unavailable",
               "secure storage unavailable: The name org.freedesktop.secrets was not provided");
  const std::string first = op();
  // The answer is the storage error although the settings are already at version 1, which the read
  // after the store has recovered shows.
  EXPECT_EQ(save_settings(first, "null", "geheim"), storage_error);
  EXPECT_EQ(call_text("get_email_setup"), storage_error);
  // The store is asked first: without a database the answer is the same.
  close_database(*state_);
  EXPECT_EQ(call_text("get_email_setup"), storage_error);
  reopen_database(*state_);

  secrets_->failure.reset();
  EXPECT_EQ(ok_text("get_email_setup")["version"], 1);
  // Repeats the operation with its original id and expected version. It is taken as a replay and
  // answers 1, without a version conflict, and this time the password gets stored.
  EXPECT_EQ(save_settings(first, "null", "geheim"), "ok 1");
  EXPECT_EQ(stored_password(), "geheim");
}

TEST_F(EmailCommands, ArgumentsAndTheOpenDatabaseAreCheckedBeforeAnyWork) {
  // The unknown variant is refused while the arguments are being read, so no version is compared
  // and nothing is saved.
  EXPECT_EQ(save_settings(op(), "null", std::nullopt,
                          R"({"host":"h","port":1,"security":"ssl","username":"u","from_address":"a@b.de"})"),
            bad_arg("settings", "update_email_settings", "unknown variant `ssl`, expected `start_tls` or `tls`"));
  EXPECT_EQ(call_text("update_email_templates",
                      fmt::format(R"({{"opId":"{}","expectedVersion":null,"templates":{{"by_kind":{{"brief":)"
                                  R"({{"subject":"","body":""}}}}}}}})",
                                  op())),
            bad_arg("templates", "update_email_templates",
                    "unknown variant `brief`, expected one of `estimate`, `repair_order`, `invoice`, `cancellation`, "
                    "`photo_report`, `acceptance`, `handover`, `reminder`, `upload`"));
  close_database(*state_);
  const std::string unavailable = error_of("unavailable", "database_unavailable", "database is not open");
  // With readable arguments the closed database is what stops the save, and it does so before the
  // password is stored.
  EXPECT_EQ(save_settings(op(), "null", "geheim"), unavailable);
  EXPECT_EQ(call_text("send_test_email", R"({"to":"kundin@example.de"})"), unavailable);
  EXPECT_EQ(stored_password(), std::nullopt);
}

// Braces are doubled for the formatter, so the subject sent holds {nummer} in single braces, with
// a blank in front and a line break behind. Both are trimmed when it is saved, while the
// placeholder stays as text.
TEST_F(EmailCommands, TemplatesRoundTripThroughTheSetup) {
  const std::string args = fmt::format(
      R"({{"opId":"{}","expectedVersion":null,"templates":{{"by_kind":{{"invoice":{{"subject":" Rechnung {{nummer}}\n",)"
      R"("body":"Anbei."}}}}}}}})",
      op());
  EXPECT_EQ(call_text("update_email_templates", args), "ok 1");
  const Json setup = ok_text("get_email_setup");
  EXPECT_EQ(setup["templates_version"], 1);
  EXPECT_EQ(setup["templates"], parsed(R"({"by_kind":{"invoice":{"subject":"Rechnung {nummer}","body":"Anbei."}}})"));
  // effective pairs a kind with the template in force for it, in the order of the kinds, which
  // puts invoice at index 2.
  EXPECT_EQ(setup["effective"][2], parsed(R"(["invoice",{"subject":"Rechnung {nummer}","body":"Anbei."}])"));
  // Nothing was stored for the first kind, so its entry holds the built-in template.
  EXPECT_EQ(setup["effective"][0][1]["subject"], "{dokument} {nummer} – {firma}");
}

// Removes one obstacle after another, and each call fails at the next one: first no account, then
// no password, then a store that cannot be read.
TEST_F(EmailCommands, TestMessageNeedsTheAccountAndItsPasswordInThisOrder) {
  const std::string to = R"({"to":"kundin@example.de"})";
  EXPECT_EQ(call_text("send_test_email", to),
            error_of("email", "email_not_configured", "no mail account configured"));
  ASSERT_EQ(save_settings(op(), "null", std::nullopt), "ok 1");
  EXPECT_EQ(call_text("send_test_email", to), error_of("email", "email_password_missing", "no SMTP password stored"));
  // A store that fails is told apart from one that has no entry; otherwise the user would be asked
  // for a password that may well be there.
  secrets_->failure = "locked";
  EXPECT_EQ(call_text("send_test_email", to),
            error_of("email", "secure_storage_unavailable", "secure storage unavailable: locked"));
  secrets_->failure.reset();
  EXPECT_TRUE(transport_->handed.empty());

  // A stored empty password is a password.
  ASSERT_TRUE(secrets_->memory.set(smtp_password_account, "").has_value());
  // The entry was put straight into the memory store, since saving an empty password through
  // update_email_settings deletes it instead.
  EXPECT_EQ(call_text("send_test_email", to), "ok null");
  ASSERT_EQ(transport_->handed.size(), 1u);
  EXPECT_EQ(transport_->handed[0].password, "");
}

TEST_F(EmailCommands, TestMessageGoesToTheOneAddressWithTheSendersCopy) {
  ASSERT_EQ(save_settings(op(), "null", "geheim"), "ok 1");
  // The blanks around the address are dropped before it is used, as the envelope and the To line
  // below show.
  EXPECT_EQ(call_text("send_test_email", R"({"to":"  kundin@example.de "})"), "ok null");
  ASSERT_EQ(transport_->handed.size(), 1u);
  const Handed& sent = transport_->handed[0];
  EXPECT_EQ(sent.password, "geheim");
  EXPECT_EQ(sent.settings.host, "smtp.dellen-doktor.de");
  EXPECT_EQ(sent.mail.envelope_from, "werkstatt@dellen-doktor.de");
  // The second recipient is the sender's own address, added because bcc_self is true in the saved
  // settings.
  EXPECT_EQ(sent.mail.envelope_to, (std::vector<std::string>{"kundin@example.de", "werkstatt@dellen-doktor.de"}));
  EXPECT_NE(sent.mail.text.find("Subject: Korvanta: Testnachricht\r\n"), std::string::npos);
  EXPECT_NE(sent.mail.text.find("To: kundin@example.de\r\n"), std::string::npos);
  // "Diese Testnachricht bestätigt, dass Korvanta über Ihr E-Mail-Konto senden kann." as
  // quoted-printable.
  EXPECT_NE(sent.mail.text.find("best=C3=A4tigt"), std::string::npos);

  // Nothing is recorded: no operation, no log entry.
  auto guard = state_->lock_store();
  auto& db = guard.store().connection;
  // Takes a full statement, unlike the fixture's count, which takes a table name; the second query
  // needs a condition.
  auto count = [&](std::string_view sql) {
    auto statement = db.prepare(sql).value();
    EXPECT_TRUE(statement.step().value());
    return statement.column_int64(0);
  };
  EXPECT_EQ(count("SELECT count(*) FROM email_message"), 0);
  // Saving the account is itself a recorded operation, so it is left out of the count.
  EXPECT_EQ(count("SELECT count(*) FROM applied_operation WHERE command <> 'email_settings.update'"), 0);
}

TEST_F(EmailCommands, TestMessageFailuresKeepTheirKindCodeAndText) {
  ASSERT_EQ(save_settings(op(), "null", "geheim"), "ok 1");
  // The address is refused as a field of the request, with a validation error, before a message is
  // built.
  EXPECT_EQ(call_text("send_test_email", R"({"to":"kein"})"),
            error_of("validation", "validation_failed", "validation failed: to: invalid",
                     R"([{"code":"invalid","field":"to"}])"));
  // The address rule lets "(" pass; the message builder does not.
  EXPECT_EQ(call_text("send_test_email", R"({"to":"a(b)@example.de"})"),
            error_of("email", "invalid_message", "a(b)@example.de: the address holds '('"));
  EXPECT_TRUE(transport_->handed.empty());

  using Kind = mail::MailError::Kind;
  // Maps the ways in which the transport can fail to the codes that the caller sees.
  const std::pair<Kind, std::string_view> failures[] = {
      {Kind::AuthFailed, "smtp_auth_failed"},
      {Kind::Rejected, "smtp_rejected"},
      {Kind::ConnectionFailed, "smtp_connection_failed"},
  };
  for (auto [kind, code] : failures) {
    // The same server text is used for the three kinds, so the code can just come from the kind,
    // while the text is passed on unchanged.
    transport_->failure = mail::MailError{kind, "535 5.7.8 Authentication credentials invalid"};
    EXPECT_EQ(call_text("send_test_email", R"({"to":"kundin@example.de"})"),
              error_of("email", code, "535 5.7.8 Authentication credentials invalid"));
  }
}


// A job with a PDF case document in the file store, and one of another job.
class SendEmailCommand : public EmailCommands {
 protected:
  // Runs after the base constructor has released the store lock, and writes the rows straight to
  // the store, since the tests are about sending and not about creating jobs.
  SendEmailCommand() {
    auto guard = state_->lock_store();
    auto& store = guard.store();
    const auto context = store::operation_context(store).value();
    const Identifier customer = core::accounting::testing::insert_customer(store.connection, context);
    job = add_job(store, context, customer, "A-1");
    other_job = add_job(store, context, customer, "A-2");
    // Puts the bytes into the file store once. Both documents refer to this one hash, so removing
    // the file later takes it from both.
    sha256 = store::store_content(*store.files_root, kPdf).value();
    document = add_document(store, context, job, sha256);
    other_document = add_document(store, context, other_job, sha256);
  }

  // Inserts a job with the few fields that sending needs; organization, actor and time come from
  // the operation context.
  static Identifier add_job(store::Store& store, const store::OperationContext& context, const Identifier& customer,
                            std::string number) {
    store::Job row;
    row.id = new_id();
    row.organization_id = context.organization_id;
    row.job_number = std::move(number);
    row.data.customer_id = customer;
    row.meta = new_record_meta(context.at, context.actor_id);
    store::write_transaction(store, [&](store::Transaction& tx) { return store::insert_row(tx, row); }).value();
    return row.id;
  }

  static Identifier add_document(store::Store& store, const store::OperationContext& context, const Identifier& of_job,
                                 const std::string& sha256) {
    const Identifier id = new_id();
    const std::string at = fmt_timestamp(context.at);
    const std::string actor = uuid_string(context.actor_id);
    // The doubled braces in the values become {} after formatting, an empty JSON object as the
    // source. The size is that of kPdf, 26 bytes, and so agrees with the stored file.
    store.connection
        .exec(fmt::format("INSERT INTO case_document (id, organization_id, job_id, kind, title, file_name, media_type, "
                          "size_bytes, sha256, source, version, created_at, updated_at, created_by, updated_by) VALUES "
                          "('{}', '{}', '{}', 'estimate', 'KV', 'KV-A-1.pdf', 'application/pdf', {}, '{}', '{{}}', 1, "
                          "'{}', '{}', '{}', '{}')",
                          uuid_string(id), uuid_string(context.organization_id), uuid_string(of_job), kPdf.size(),
                          sha256, at, at, actor, actor))
        .value();
    return id;
  }

  // input has to be complete JSON, because it is pasted in without quotes; some tests write their
  // own instead of using the helper below.
  std::string send(std::string_view op_id, std::string_view input) {
    return call_text("send_email", fmt::format(R"({{"opId":"{}","input":{}}})", op_id, input));
  }
  // documents is a finished list of quoted ids, or empty for no attachments. The recipient has a
  // blank on either side so that the tests also see it trimmed.
  std::string input(std::string_view documents, std::string_view subject = "Kostenvoranschlag") const {
    return fmt::format(R"({{"job_id":"{}","document_ids":[{}],"to":[" kunde@example.de "],"cc":[],)"
                       R"("subject":"{}","body":"Guten Tag"}})",
                       uuid_string(job), documents, subject);
  }
  static std::string quoted(const Identifier& id) { return "\"" + uuid_string(id) + "\""; }

  static constexpr std::string_view kPdf = "%PDF-1.4 Kostenvoranschlag";
  Identifier job{}, other_job{}, document{}, other_document{};
  std::string sha256;
};

// The operation id decides whether a message goes out: a repeat with the same request gets the
// record, and a repeat with another request is refused.
TEST_F(SendEmailCommand, SendsOnceRecordsAndARetryAnswersTheRecordWithoutSending) {
  ASSERT_EQ(save_settings(op(), "null", "geheim"), "ok 1");
  const std::string first = op();
  // The same document is named twice on purpose; it is attached twice, as the count of 2 further
  // down shows.
  const std::string sent = send(first, input(quoted(document) + "," + quoted(document)));
  ASSERT_EQ(sent.substr(0, 3), "ok ") << sent;
  ASSERT_EQ(transport_->handed.size(), 1U);
  const auto& handed = transport_->handed[0];
  EXPECT_EQ(handed.password, "geheim");
  // The sender's blind copy once, from the account's bcc_self.
  EXPECT_EQ(handed.mail.envelope_to, (std::vector<std::string>{"kunde@example.de", "werkstatt@dellen-doktor.de"}));
  EXPECT_NE(handed.mail.text.find("filename=\"KV-A-1.pdf\""), std::string::npos);

  // Skips the three characters "ok " to get at the JSON.
  const Json entry = parsed(sent.substr(3));
  EXPECT_EQ(entry["job_id"], uuid_string(job));
  EXPECT_EQ(entry["data"]["to"], Json::array({"kunde@example.de"}));
  EXPECT_EQ(entry["data"]["bcc"], Json::array({"werkstatt@dellen-doktor.de"}));
  // The record carries the id of the message that was really handed over, so the two can be
  // matched later.
  EXPECT_EQ(entry["data"]["message_id"], handed.mail.message_id);
  EXPECT_EQ(entry["data"]["attachments"].size(), 2U);
  // The list holds the entry in the same bytes that the send answered, wrapped in brackets.
  EXPECT_EQ(call_text("list_sent_emails", fmt::format(R"({{"jobId":"{}"}})", uuid_string(job))), "ok [" + sent.substr(3) + "]");

  // The same send again: the stored entry, no second message.
  EXPECT_EQ(send(first, input(quoted(document) + "," + quoted(document))), sent);
  // Under the same id, one attachment fewer and another subject make a different request.
  // Answering with the old record would hide that this message was not sent.
  EXPECT_EQ(send(first, input(quoted(document), "Anders")),
            error_of("rule", "idempotency_mismatch", fmt::format("operation {} was already applied with a different request", first)));
  EXPECT_EQ(transport_->handed.size(), 1U);
  EXPECT_EQ(count("email_message"), 1);
}

// The steps follow the order of the checks: identifiers, account, document, its job, its file.
// Each call is valid up to the check it is meant to fail, so moving a check changes one of the
// answers.
TEST_F(SendEmailCommand, RefusalsComeInTheirOrderAndSendNothing) {
  EXPECT_EQ(send("x", input(quoted(document))), error_of("validation", "invalid_id", "invalid id x"));
  // The job id and the document id are both bad and there are no recipients, but the job id is
  // parsed first and is the one reported.
  EXPECT_EQ(send(op(), R"({"job_id":"j","document_ids":["d"],"to":[],"cc":[],"subject":"","body":""})"),
            error_of("validation", "invalid_id", "invalid id j"));
  EXPECT_EQ(send(op(), input(R"("d")")), error_of("validation", "invalid_id", "invalid id d"));
  // The ids are fine now, and the missing account is noticed before any document is looked at.
  EXPECT_EQ(send(op(), input(quoted(document))), error_of("email", "email_not_configured", "no mail account configured"));
  ASSERT_EQ(save_settings(op(), "null", "geheim"), "ok 1");

  const Identifier unknown = new_id();
  EXPECT_EQ(send(op(), input(quoted(unknown))),
            error_of("not_found", "case_document", "case_document not found"));
  EXPECT_EQ(send(op(), input(quoted(other_document))),
            error_of("email", "attachment_mismatch", "document belongs to another job"));
  // Leaving out job_id does not lift the rule: a document that belongs to a job is not accepted
  // for a message without one.
  EXPECT_EQ(send(op(), R"({"document_ids":[)" + quoted(document) +
                           R"(],"to":["kunde@example.de"],"cc":[],"subject":"s","body":"b"})"),
            error_of("email", "attachment_mismatch", "document belongs to another job"));
  // With its file gone, a document of another job is still refused for its job, before its file is read.
  {
    // The braces around this step release the store lock before the next command is called.
    auto guard = state_->lock_store();
    std::filesystem::remove(store::stored_file_path(*guard.store().files_root, sha256).value());
  }
  EXPECT_EQ(send(op(), input(quoted(other_document))),
            error_of("email", "attachment_mismatch", "document belongs to another job"));
  // The document's job is right this time, so the call gets as far as the missing file.
  EXPECT_EQ(send(op(), input(quoted(document))),
            error_of("rule", "attachment_file_missing", "business rule violated: attachment_file_missing"));

  // Twenty recipients and the sender's own copy are one too many.
  std::string twenty;
  // Makes k0 to k19, with a comma before each but the first.
  for (int i = 0; i < 20; ++i) twenty += fmt::format(R"({}"k{}@example.de")", i ? "," : "", i);
  // No documents are attached, so the file removed above cannot be the reason. Twenty addresses
  // plus the copy from bcc_self make 21, and the error is reported for the field to.
  EXPECT_EQ(send(op(), fmt::format(R"({{"job_id":"{}","document_ids":[],"to":[{}],"cc":[],"subject":"s","body":"b"}})",
                                   uuid_string(job), twenty)),
            error_of("validation", "validation_failed", "validation failed: to: too_many",
                     R"([{"code":"too_many","field":"to"}])"));
  EXPECT_TRUE(transport_->handed.empty());
  EXPECT_EQ(count("email_message"), 0);
}

// A job of Anna Berg's VW with an issued invoice; its case documents are written as generation and
// uploads leave them, each a second apart.
class PrepareEmailCommand : public EmailCommands {
 protected:
  // Sets up the customer and the job, then keeps their ids and the job number from the answer,
  // because the tests cannot know these beforehand.
  PrepareEmailCommand() {
    const Json job_record = create_job_of({{"kind", "individual"},
                                           {"first_name", "Anna"},
                                           {"last_name", "Berg"},
                                           {"email", "anna.berg@example.de"},
                                           {"country_code", "DE"}});
    customer = job_record["customer_id"];
    job = job_record["id"];
    job_number = job_record["job_number"];
  }

  // An invoice RE-2026-0007 of the customer, of the job when given.
  std::string issue_invoice(std::optional<std::string> of_job, const std::string& for_customer) {
    namespace seed = core::accounting::testing;
    // Seeds the issued document straight into the database, so no draft, numbering or invoicing
    // set-up is needed. The lock ends with the function, before the test calls a command.
    auto guard = state_->lock_store();
    auto& db = guard.store().connection;
    const auto context = store::operation_context(guard.store()).value();
    // The one tax group is consistent in itself: 19.00 percent of 10000 is 1900.
    auto d = seed::document("RE-2026-0007", "2026-03-02", {{"19", "19.00", 10000, 1900}});
    std::optional<Identifier> job_id;
    if (of_job) job_id = parse_identifier(*of_job).value();
    return uuid_string(
        seed::insert_issued_document(db, context, parse_identifier(for_customer).value(), std::move(d), std::nullopt, job_id)
            .id);
  }

  // Writes the row without a stored file: the size and the hash are made up, which works because
  // preparing a message succeeds without the content. An empty of_job or issued means that there
  // is no such link.
  std::string add_document(std::string_view kind, std::string_view title, const std::string& of_job,
                           const std::string& issued = "", bool archived = false) {
    const std::string id = op();
    // Counts up before formatting, so the first document of a test gets second 01, the next 02 and
    // so on. The order of the calls is thus the order of age that the proposals sort by.
    const std::string at = fmt::format("2026-03-02T10:00:{:02}.000Z", ++documents);
    auto guard = state_->lock_store();
    const auto context = store::operation_context(guard.store()).value();
    const std::string actor = uuid_string(context.actor_id);
    // An absent link has to be NULL in the table; an empty string in quotes would be a value that
    // refers to nothing.
    auto quoted_or_null = [](const std::string& text) { return text.empty() ? "NULL" : "'" + text + "'"; };
    guard.store()
        .connection
        .exec(fmt::format(
            "INSERT INTO case_document (id, organization_id, job_id, issued_document_id, kind, title, file_name, "
            "media_type, size_bytes, sha256, source, version, created_at, updated_at, created_by, updated_by, "
            "archived_at) VALUES ('{}', '{}', {}, {}, '{}', '{}', '{}.pdf', 'application/pdf', 4, '{}', '{{}}', 1, "
            "'{}', '{}', '{}', '{}', {})",
            id, uuid_string(context.organization_id), quoted_or_null(of_job), quoted_or_null(issued), kind, title,
            title, std::string(64, 'a'), at, at, actor, actor, archived ? "'" + at + "'" : "NULL"))
        .value();
    return id;
  }

  Json prepare(const std::string& document) { return ok("prepare_email", Json{{"documentId", document}}); }
  // The shape in which a proposal describes a document. The file name is the title plus .pdf
  // because add_document stores it that way.
  static Json option(const std::string& id, std::string_view title) {
    return Json{{"id", id}, {"file_name", std::string(title) + ".pdf"}, {"title", title}};
  }

  std::string customer, job, job_number;
  int documents = 0;
};

// The issuer is called Dellen GmbH and the workspace Dellen-Doktor, so a test can tell which of
// the two names was put into a message.
const std::string kInvoicingConfig =
    R"({"issuer":{"name":"Dellen GmbH","street":"Weg 1","postal_code":"80331","city":"München","country_code":"DE",)"
    R"("vat_id":"DE123"},"tax_codes":[{"code":"S19","label":"USt 19 %","rate_percent":"19.00","treatment":"taxable"}],)"
    R"("tax_rounding":"per_tax_code_total","invoice_series":{"series":"inv","prefix":"RE-","width":4,)"
    R"("yearly_reset":true},"cancellation_series":{"series":"st","prefix":"ST-","width":4,"yearly_reset":true},)"
    R"("payment_terms_days":14})";

TEST_F(PrepareEmailCommand, ProposesTheInvoiceOfAJobToItsCustomerWithTheJobsOtherLiveDocuments) {
  ASSERT_EQ(call_text("update_invoicing_config",
                      fmt::format(R"({{"opId":"{}","expectedVersion":null,"config":{}}})", op(), kInvoicingConfig)),
            "ok 1");
  // Takes the job as well as the customer, so the proposal can name both the invoice number and
  // the vehicle.
  const std::string invoice = issue_invoice(job, customer);
  const std::string estimate = add_document("estimate", "Kostenvoranschlag", job);
  const std::string invoice_pdf = add_document("invoice", "Rechnung RE-2026-0007", job, invoice);
  // Archived, and its id is not kept: it must not appear in either list of other documents below.
  add_document("repair_order", "Reparaturauftrag", job, "", true);
  const std::string upload = add_document("upload", "Schadenfoto", job);

  // The four documents were added in the order estimate, invoice, repair order, upload. Without
  // the attachment itself and the archived repair order, the upload and the estimate remain,
  // listed newest first. The company name is the issuer's from the invoicing set-up.
  EXPECT_EQ(prepare(invoice_pdf),
            (Json{{"job_id", job},
                  {"to", {"anna.berg@example.de"}},
                  {"subject", "Rechnung RE-2026-0007 \u2013 Dellen GmbH"},
                  {"body",
                   "Guten Tag Anna Berg,\n\nanbei erhalten Sie Rechnung RE-2026-0007 zu Ihrem Fahrzeug VW M-AB 1.\n\n"
                   "Mit freundlichen Grüßen\nDellen GmbH"},
                  {"attachment", option(invoice_pdf, "Rechnung RE-2026-0007")},
                  {"other_documents", {option(upload, "Schadenfoto"), option(estimate, "Kostenvoranschlag")}}}));

  // Without an issued document the job number stands for the number; the upload's body names no kind.
  const Json proposed = prepare(estimate);
  EXPECT_EQ(proposed["subject"], "Kostenvoranschlag " + job_number + " \u2013 Dellen GmbH");
  // The proposal is for the estimate now, so the invoice takes its place among the others, still
  // behind the newer upload.
  EXPECT_EQ(proposed["other_documents"],
            Json::array({option(upload, "Schadenfoto"), option(invoice_pdf, "Rechnung RE-2026-0007")}));
  EXPECT_EQ(prepare(upload)["body"], "Guten Tag Anna Berg,\n\nanbei erhalten Sie das Dokument " + job_number +
                                         " zu Ihrem Fahrzeug VW M-AB 1.\n\nMit freundlichen Grüßen\nDellen GmbH");
}

// With neither a job nor an invoicing set-up, the customer comes from the issued document and the
// company name from the workspace.
TEST_F(PrepareEmailCommand, ADocumentOfAnIssuedDocumentAloneTakesItsCustomerAndTheWorkspaceName) {
  // The name contains a placeholder on purpose, and the customer has no e-mail address, which
  // leaves the proposed recipients empty.
  const std::string business = ok("create_customer", Json{{"opId", op()},
                                                          {"data",
                                                           {{"kind", "business"},
                                                            {"company_name", "Autohaus {firma}"},
                                                            {"country_code", "DE"}}}})["id"];
  const std::string invoice = issue_invoice(std::nullopt, business);
  // The empty text stands for no job, so the issued document is the single way to the customer.
  const std::string reminder = add_document("reminder", "1. Mahnung RE-2026-0007", "", invoice);
  // The stored template of the kind, with the blank runs its empty values leave.
  ASSERT_EQ(call_text("update_email_templates",
                      fmt::format(R"({{"opId":"{}","expectedVersion":null,"templates":{{"by_kind":{{"reminder":)"
                                  R"({{"subject":"{{dokument}} {{nummer}}  {{auftrag}}","body":"{{kunde}}, {{fahrzeug}} ."}}}}}}}})",
                                  op())),
            "ok 1");

  // Without a job, {auftrag} and {fahrzeug} are empty. The subject would end in two blanks and is
  // left with one; the body would have two before the full stop and also keeps one. The {firma}
  // inside the customer's name is filled in too, which gives Autohaus Dellen-Doktor.
  EXPECT_EQ(prepare(reminder), (Json{{"job_id", nullptr},
                                     {"to", Json::array()},
                                     {"subject", "1. Mahnung RE-2026-0007 "},
                                     {"body", "Autohaus Dellen-Doktor, ."},
                                     {"attachment", option(reminder, "1. Mahnung RE-2026-0007")},
                                     {"other_documents", Json::array()}}));
  // The answer as written: its keys and the attachment's in their order.
  EXPECT_EQ(call("prepare_email", Json{{"documentId", reminder}}),
            fmt::format(R"(ok {{"job_id":null,"to":[],"subject":"1. Mahnung RE-2026-0007 ",)"
                        R"("body":"Autohaus Dellen-Doktor, .","attachment":{{"id":"{}",)"
                        R"("file_name":"1. Mahnung RE-2026-0007.pdf","title":"1. Mahnung RE-2026-0007"}},)"
                        R"("other_documents":[]}})",
                        reminder));
}

// A text that is no UUID fails as an identifier, while a fresh UUID is readable and fails when no
// document is found for it.
TEST_F(PrepareEmailCommand, RefusesABadOrUnknownDocumentId) {
  EXPECT_EQ(call_text("prepare_email", R"({"documentId":"x"})"), error_of("validation", "invalid_id", "invalid id x"));
  EXPECT_EQ(call_text("prepare_email", fmt::format(R"({{"documentId":"{}"}})", op())),
            error_of("not_found", "case_document", "case_document not found"));
}

}  // namespace
}  // namespace korvanta::desktop
