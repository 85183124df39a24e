// The e-mail set-up and the test message through the dispatcher, in process, on a real database
// file, with a credential store that can be made to fail and a transport that records what it is
// handed (the exchange with a real server is the mail tests' business).
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

#include "desktop/mail/mail_transport.hpp"
#include "desktop/secret_store.hpp"
#include "desktop/tests/test_support.hpp"
#include "store/workspace.hpp"

namespace korvanta::desktop {
namespace {

// Counts every use; fails every use with `failure` while it is set.
class ScriptedSecrets final : public SecretStore {
 public:
  std::expected<std::optional<std::string>, std::string> get(std::string_view account) override {
    ++uses;
    if (failure) return std::unexpected(*failure);
    return memory.get(account);
  }
  std::expected<void, std::string> set(std::string_view account, std::string_view secret) override {
    ++uses;
    if (failure) return std::unexpected(*failure);
    return memory.set(account, secret);
  }
  std::expected<void, std::string> remove(std::string_view account) override {
    ++uses;
    if (failure) return std::unexpected(*failure);
    return memory.remove(account);
  }

  MemorySecretStore memory;
  std::optional<std::string> failure;
  int uses = 0;
};

struct Handed {
  core::EmailSettings settings;
  std::string password;
  mail::BuiltMail mail;
};

class RecordingTransport final : public mail::MailTransport {
 public:
  std::expected<void, mail::MailError> send(const core::EmailSettings& settings, std::string_view password,
                                            const mail::BuiltMail& mail) const override {
    std::lock_guard lock(mutex);
    handed.push_back({settings, std::string(password), mail});
    if (failure) return std::unexpected(*failure);
    return {};
  }

  mutable std::mutex mutex;
  mutable std::vector<Handed> handed;
  std::optional<mail::MailError> failure;
};

constexpr std::string_view kSettings =
    R"({"host":"smtp.dellen-doktor.de","port":465,"security":"tls","username":"werkstatt",)"
    R"("from_address":"werkstatt@dellen-doktor.de","from_name":"Dellen-Doktor","reply_to":null,"bcc_self":true})";

class EmailCommands : public CommandTest {
 protected:
  EmailCommands() {
    auto secrets = std::make_unique<ScriptedSecrets>();
    auto transport = std::make_unique<RecordingTransport>();
    secrets_ = secrets.get();
    transport_ = transport.get();
    open_state(std::move(secrets), std::move(transport));
    auto guard = state_->lock_store();
    store::create_workspace(guard.store(), {"Dellen-Doktor", "PC", "Ina Ober"}).value();
  }

  static std::string op() { return uuid_string(new_id()); }

  // update_email_settings with kSettings; `password` is left out when none.
  std::string save_settings(std::string_view op_id, std::string_view expected, std::optional<std::string> password,
                            std::string_view settings = kSettings) {
    std::string args = fmt::format(R"({{"opId":"{}","expectedVersion":{},"settings":{})", op_id, expected, settings);
    if (password) args += R"(,"password":)" + json_string_text(*password);
    return call_text("update_email_settings", args + "}");
  }

  std::optional<std::string> stored_password() { return secrets_->memory.get(smtp_password_account).value(); }

  ScriptedSecrets* secrets_ = nullptr;
  RecordingTransport* transport_ = nullptr;
};

TEST_F(EmailCommands, PasswordIsKeptReplacedOrDeletedOnlyAfterTheSettingsWereSaved) {
  EXPECT_EQ(ok_text("get_email_setup")["password_set"], false);

  const std::string first = op();
  EXPECT_EQ(save_settings(first, "null", "geheim"), "ok 1");
  EXPECT_EQ(stored_password(), "geheim");
  const Json setup = ok_text("get_email_setup");
  EXPECT_EQ(setup["password_set"], true);
  EXPECT_EQ(setup["version"], 1);
  EXPECT_EQ(setup["settings"], parsed(kSettings));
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
  EXPECT_EQ(save_settings(op(), "5", ""), "ok 6");
  EXPECT_EQ(ok_text("get_email_setup")["password_set"], false);

  // A replay answers its version and stores the password again.
  EXPECT_EQ(save_settings(first, "null", "geheim"), "ok 1");
  EXPECT_EQ(stored_password(), "geheim");
}

TEST_F(EmailCommands, ARefusedSaveLeavesTheCredentialStoreUntouched) {
  ASSERT_EQ(save_settings(op(), "null", "geheim"), "ok 1");
  const int uses = secrets_->uses;
  const std::string invalid = std::string(kSettings).replace(std::string(kSettings).find("465"), 3, "0");
  EXPECT_EQ(save_settings(op(), "1", "anders", invalid),
            error_of("validation", "validation_failed", "validation failed: port: out_of_range",
                     R"([{"code":"out_of_range","field":"port"}])"));
  EXPECT_EQ(save_settings(op(), "7", "anders"),
            error_of("conflict", "setting",
                     "setting email.settings was modified concurrently (expected version 7, current version 1)"));
  EXPECT_EQ(save_settings("x", "1", "anders"), error_of("validation", "invalid_id", "invalid id x"));
  EXPECT_EQ(secrets_->uses, uses);
  EXPECT_EQ(stored_password(), "geheim");
}

TEST_F(EmailCommands, AFailingCredentialStoreIsReportedAndTheSavedSettingsStay) {
  secrets_->failure = "The name org.freedesktop.secrets was not provided";
  const std::string storage_error =
      error_of("email", "secure_storage_unavailable",
               "secure storage unavailable: The name org.freedesktop.secrets was not provided");
  const std::string first = op();
  EXPECT_EQ(save_settings(first, "null", "geheim"), storage_error);
  EXPECT_EQ(call_text("get_email_setup"), storage_error);
  // The store is asked first: without a database the answer is the same.
  close_database(*state_);
  EXPECT_EQ(call_text("get_email_setup"), storage_error);
  reopen_database(*state_);

  secrets_->failure.reset();
  EXPECT_EQ(ok_text("get_email_setup")["version"], 1);
  EXPECT_EQ(save_settings(first, "null", "geheim"), "ok 1");
  EXPECT_EQ(stored_password(), "geheim");
}

TEST_F(EmailCommands, ArgumentsAndTheOpenDatabaseAreCheckedBeforeAnyWork) {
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
  EXPECT_EQ(save_settings(op(), "null", "geheim"), unavailable);
  EXPECT_EQ(call_text("send_test_email", R"({"to":"kundin@example.de"})"), unavailable);
  EXPECT_EQ(stored_password(), std::nullopt);
}

TEST_F(EmailCommands, TemplatesRoundTripThroughTheSetup) {
  const std::string args = fmt::format(
      R"({{"opId":"{}","expectedVersion":null,"templates":{{"by_kind":{{"invoice":{{"subject":" Rechnung {{nummer}}\n",)"
      R"("body":"Anbei."}}}}}}}})",
      op());
  EXPECT_EQ(call_text("update_email_templates", args), "ok 1");
  const Json setup = ok_text("get_email_setup");
  EXPECT_EQ(setup["templates_version"], 1);
  EXPECT_EQ(setup["templates"], parsed(R"({"by_kind":{"invoice":{"subject":"Rechnung {nummer}","body":"Anbei."}}})"));
  EXPECT_EQ(setup["effective"][2], parsed(R"(["invoice",{"subject":"Rechnung {nummer}","body":"Anbei."}])"));
  EXPECT_EQ(setup["effective"][0][1]["subject"], "{dokument} {nummer} – {firma}");
}

TEST_F(EmailCommands, TestMessageNeedsTheAccountAndItsPasswordInThisOrder) {
  const std::string to = R"({"to":"kundin@example.de"})";
  EXPECT_EQ(call_text("send_test_email", to),
            error_of("email", "email_not_configured", "no mail account configured"));
  ASSERT_EQ(save_settings(op(), "null", std::nullopt), "ok 1");
  EXPECT_EQ(call_text("send_test_email", to), error_of("email", "email_password_missing", "no SMTP password stored"));
  secrets_->failure = "locked";
  EXPECT_EQ(call_text("send_test_email", to),
            error_of("email", "secure_storage_unavailable", "secure storage unavailable: locked"));
  secrets_->failure.reset();
  EXPECT_TRUE(transport_->handed.empty());

  // A stored empty password is a password.
  ASSERT_TRUE(secrets_->memory.set(smtp_password_account, "").has_value());
  EXPECT_EQ(call_text("send_test_email", to), "ok null");
  ASSERT_EQ(transport_->handed.size(), 1u);
  EXPECT_EQ(transport_->handed[0].password, "");
}

TEST_F(EmailCommands, TestMessageGoesToTheOneAddressWithTheSendersCopy) {
  ASSERT_EQ(save_settings(op(), "null", "geheim"), "ok 1");
  EXPECT_EQ(call_text("send_test_email", R"({"to":"  kundin@example.de "})"), "ok null");
  ASSERT_EQ(transport_->handed.size(), 1u);
  const Handed& sent = transport_->handed[0];
  EXPECT_EQ(sent.password, "geheim");
  EXPECT_EQ(sent.settings.host, "smtp.dellen-doktor.de");
  EXPECT_EQ(sent.mail.envelope_from, "werkstatt@dellen-doktor.de");
  EXPECT_EQ(sent.mail.envelope_to, (std::vector<std::string>{"kundin@example.de", "werkstatt@dellen-doktor.de"}));
  EXPECT_NE(sent.mail.text.find("Subject: Korvanta: Testnachricht\r\n"), std::string::npos);
  EXPECT_NE(sent.mail.text.find("To: kundin@example.de\r\n"), std::string::npos);
  // "Diese Testnachricht bestätigt, dass Korvanta über Ihr E-Mail-Konto senden kann." as
  // quoted-printable.
  EXPECT_NE(sent.mail.text.find("best=C3=A4tigt"), std::string::npos);

  // Nothing is recorded: no operation, no log entry.
  auto guard = state_->lock_store();
  auto& db = guard.store().connection;
  auto count = [&](std::string_view sql) {
    auto statement = db.prepare(sql).value();
    EXPECT_TRUE(statement.step().value());
    return statement.column_int64(0);
  };
  EXPECT_EQ(count("SELECT count(*) FROM email_message"), 0);
  EXPECT_EQ(count("SELECT count(*) FROM applied_operation WHERE command <> 'email_settings.update'"), 0);
}

TEST_F(EmailCommands, TestMessageFailuresKeepTheirKindCodeAndText) {
  ASSERT_EQ(save_settings(op(), "null", "geheim"), "ok 1");
  EXPECT_EQ(call_text("send_test_email", R"({"to":"kein"})"),
            error_of("validation", "validation_failed", "validation failed: to: invalid",
                     R"([{"code":"invalid","field":"to"}])"));
  // The address rule lets "(" pass; the message builder does not.
  EXPECT_EQ(call_text("send_test_email", R"({"to":"a(b)@example.de"})"),
            error_of("email", "invalid_message", "a(b)@example.de: the address holds '('"));
  EXPECT_TRUE(transport_->handed.empty());

  using Kind = mail::MailError::Kind;
  const std::pair<Kind, std::string_view> failures[] = {
      {Kind::AuthFailed, "smtp_auth_failed"},
      {Kind::Rejected, "smtp_rejected"},
      {Kind::ConnectionFailed, "smtp_connection_failed"},
  };
  for (auto [kind, code] : failures) {
    transport_->failure = mail::MailError{kind, "535 5.7.8 Authentication credentials invalid"};
    EXPECT_EQ(call_text("send_test_email", R"({"to":"kundin@example.de"})"),
              error_of("email", code, "535 5.7.8 Authentication credentials invalid"));
  }
}

}  // namespace
}  // namespace korvanta::desktop
