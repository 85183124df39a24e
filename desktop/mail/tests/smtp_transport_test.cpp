/*
 * Sends built mails through SmtpMailTransport to real SMTP servers and checks both sides: the
 * result of send() and what the server recorded. The servers start once for the suite and are
 * shared, so the tests compare record counts before and after a send instead of expecting absolute
 * numbers. The user name in the settings picks the behaviour a server plays, such as a slow answer
 * or a refused recipient. One test covers delivery, one the time limits, and one a table of
 * failures with their kind and text.
 */
#include "desktop/mail/smtp_transport.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>

#include "base/base64.hpp"
#include "desktop/mail/tests/mail_peers.hpp"

namespace korvanta::desktop::mail {
namespace {

using testing::PeerTls;
using testing::SmtpPeer;
using testing::TestCertificates;
using testing::peer_password;

// The peers of the whole run: made once, since each is a Python process and the CA an openssl run.
struct Peers {
  // Declared first because the peers below take their certificate paths from it while they are
  // constructed.
  TestCertificates certificates;
  // STARTTLS, offering the mechanisms libcurl would rather take than PLAIN and LOGIN.
  SmtpPeer start_tls{PeerTls::StartTls, "CRAM-MD5 LOGIN NTLM PLAIN", certificates};
  SmtpPeer implicit_tls{PeerTls::Implicit, "CRAM-MD5 LOGIN NTLM PLAIN", certificates};
  SmtpPeer login_only{PeerTls::StartTls, "LOGIN", certificates};
  // Offers neither PLAIN nor LOGIN, so a send has to end before any login.
  SmtpPeer foreign_only{PeerTls::StartTls, "CRAM-MD5 NTLM", certificates};
  // No TLS at all, so no STARTTLS either, while it offers a login in the clear.
  SmtpPeer plain{PeerTls::None, "unencrypted:PLAIN LOGIN", certificates};

  Peers() {
    // All the processes have been started by the time the first wait begins, so their start-up
    // times overlap instead of adding up.
    for (const SmtpPeer* peer : {&start_tls, &implicit_tls, &login_only, &foreign_only, &plain}) {
      peer->wait_until_ready();
    }
  }
};

// GoogleTest builds a new fixture for each test, so the transports are made per test while the
// peers stay in a static member. The initialiser of trusting_ reads peers_, so the suite's set-up
// must have run first.
class SmtpTransport : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { peers_ = std::make_unique<Peers>(); }
  // Stops the servers when the suite ends rather than leaving them to static destruction.
  static void TearDownTestSuite() { peers_.reset(); }

  static store::EmailSettings account(const SmtpPeer& peer, store::SmtpSecurity security, std::string user = "werkstatt") {
    store::EmailSettings settings;
    // Has to be the name in the test certificate, or the TLS check refuses the server.
    settings.host = "localhost";
    settings.port = peer.port();
    settings.security = security;
    settings.username = std::move(user);
    settings.from_address = "werkstatt@dellen-doktor.de";
    // Adds the sender to the envelope's recipients; the delivery test expects it as the third.
    settings.bcc_self = true;
    return settings;
  }

  static BuiltMail message(const store::EmailSettings& settings) {
    OutgoingMail mail;
    mail.to = {"kundin@example.de"};
    mail.cc = {"gutachter@example.org"};
    mail.subject = "Rechnung RE-2026-0042 – Dellen-Doktor";
    // A line holding a single dot ends the message in SMTP unless the client doubles it; the
    // content check on delivery shows that it arrives as one dot.
    mail.body = "Guten Tag,\nanbei die Rechnung.\n.\nEnde";
    // 200000 bytes become 266668 base64 characters before line breaks, so the message is far
    // larger than one network packet.
    mail.attachments = {{"Rechnung.pdf", "application/pdf", std::vector<std::uint8_t>(200000, 0x25)}};
    auto built = build_mail_message(settings, mail, Timestamp::from_millis(1798757940000));
    EXPECT_TRUE(built.has_value());
    // ASSERT macros cannot be used in a function that returns a value, so a failed build is only
    // recorded above and an empty mail is returned.
    return built.value_or(BuiltMail{});
  }

  // Short, yet long enough for a peer on a busy machine to answer in time.
  static constexpr std::chrono::seconds short_timeout{5};
  static inline std::unique_ptr<Peers> peers_;
  // Trusts the test CA; the other trusts only the system's roots, as the program does.
  const SmtpMailTransport trusting_{SmtpOptions{peers_->certificates.ca_file(), short_timeout}};
  const SmtpMailTransport system_roots_{SmtpOptions{std::nullopt, short_timeout}};
};

TEST_F(SmtpTransport, DeliversTheMessageWholeOverEitherTlsModeLoggingInWithPlainOrLogin) {
  struct Case {
    const char* name;
    const SmtpPeer& peer;
    store::SmtpSecurity security;
    const char* mechanism;
  };
  const Case cases[] = {
      {"STARTTLS, PLAIN chosen over NTLM and CRAM-MD5", peers_->start_tls, store::SmtpSecurity::start_tls, "PLAIN"},
      {"implicit TLS", peers_->implicit_tls, store::SmtpSecurity::tls, "PLAIN"},
      {"LOGIN when it is the only one offered", peers_->login_only, store::SmtpSecurity::start_tls, "LOGIN"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto settings = account(c.peer, c.security);
    const BuiltMail mail = message(settings);
    const auto before = c.peer.accepted().size();
    auto sent = trusting_.send(settings, peer_password, mail);
    ASSERT_TRUE(sent.has_value()) << sent.error().text;

    const auto accepted = c.peer.accepted();
    // Exactly one mail more; this also keeps back() below from being called on an empty list.
    ASSERT_EQ(accepted.size(), before + 1);
    const Json& record = accepted.back().envelope;
    EXPECT_EQ(record["mechanism"], c.mechanism);
    EXPECT_EQ(record["user"], "werkstatt");
    // The password holds spaces and a character outside ASCII, so this also checks that its bytes
    // survive the encoding of the login.
    EXPECT_EQ(record["password"], peer_password);
    EXPECT_EQ(record["mail_from"], "werkstatt@dellen-doktor.de");
    EXPECT_EQ(record["rcpt_tos"], Json::parse(R"(["kundin@example.de", "gutachter@example.org",
                                                  "werkstatt@dellen-doktor.de"])"));
    EXPECT_EQ(accepted.back().content, mail.text);
  }
}

// Each wait for the server is bounded, the whole exchange is not: two answers that take 3 s each
// pass a 5 s limit.
TEST_F(SmtpTransport, BoundsEachWaitButNotTheWholeExchange) {
  const auto settings = account(peers_->start_tls, store::SmtpSecurity::start_tls, "slow");
  const auto start = std::chrono::steady_clock::now();
  auto sent = trusting_.send(settings, peer_password, message(settings));
  ASSERT_TRUE(sent.has_value()) << sent.error().text;
  // Without this lower bound the test would also pass if the server answered at once and the limit
  // was never put to the test.
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::seconds(6));
}

TEST_F(SmtpTransport, ClassifiesEachFailureByTheReplyThatEndedTheExchange) {
  using Kind = MailError::Kind;
  // Taken while the peers are already listening, so it cannot be one of their ports.
  const std::uint16_t nobody_listens = testing::unused_port();
  // A plain string given for text must match the whole description; HasSubstr and AnyOf loosen
  // that for single rows. The fields with defaults come last, so a row names them only where it
  // differs.
  struct Case {
    const char* name;
    const SmtpPeer& peer;
    store::SmtpSecurity security;
    std::string user;
    std::string password;
    const SmtpMailTransport& transport;
    Kind kind;
    ::testing::Matcher<const std::string&> text;
    // Whether the exchange got as far as the login.
    bool logs_in = true;
    std::string host = "localhost";
    std::optional<std::uint16_t> port = std::nullopt;
  };
  using ::testing::AnyOf;
  using ::testing::Eq;
  using ::testing::HasSubstr;
  const std::string good(peer_password);
  const auto& p = *peers_;
  // The kind turns on the reply's code and text together: 553 with 535 in its text is AuthFailed,
  // while 454 naming authentication stays Rejected. Exchanges that end without a refusing reply,
  // as on a timeout or a TLS failure, are ConnectionFailed. A reply of two lines becomes one text
  // with the code only at its start.
  const Case cases[] = {
      {"a wrong password (535)", p.start_tls, store::SmtpSecurity::start_tls, "werkstatt", "falsch", trusting_,
       Kind::AuthFailed, "535 5.7.8 Authentication credentials invalid"},
      {"a wrong password over implicit TLS", p.implicit_tls, store::SmtpSecurity::tls, "werkstatt", "falsch", trusting_,
       Kind::AuthFailed, "535 5.7.8 Authentication credentials invalid"},
      {"a 5xx naming authentication in mixed case", p.start_tls, store::SmtpSecurity::start_tls, "auth_word", good,
       trusting_, Kind::AuthFailed, "554 5.7.1 Access denied: AuthenticAtion policy"},
      {"a 4xx naming authentication", p.start_tls, store::SmtpSecurity::start_tls, "auth_transient", good, trusting_,
       Kind::Rejected, "454 4.7.0 Temporary authentication failure"},
      {"a refused recipient", p.start_tls, store::SmtpSecurity::start_tls, "rcpt_refused", good, trusting_, Kind::Rejected,
       "550 5.1.1 Mailbox unavailable"},
      {"a 5xx holding 535 in its text", p.implicit_tls, store::SmtpSecurity::tls, "rcpt_rule_535", good, trusting_,
       Kind::AuthFailed, "553 5.7.1 Relaying denied by rule 535"},
      {"a refusal of two lines", p.start_tls, store::SmtpSecurity::start_tls, "rcpt_two_lines", good, trusting_,
       Kind::Rejected, "552 5.2.2 Mailbox full 5.2.2 Try another address"},
      {"a refused message", p.start_tls, store::SmtpSecurity::start_tls, "data_refused", good, trusting_, Kind::Rejected,
       "554 5.6.0 Message content rejected"},
      {"a message put off", p.implicit_tls, store::SmtpSecurity::tls, "data_transient", good, trusting_, Kind::Rejected,
       "451 4.3.0 Mailbox busy, try again later"},
      {"no answer to the message", p.start_tls, store::SmtpSecurity::start_tls, "data_stall", good, trusting_,
       Kind::ConnectionFailed, "server response timeout"},
      {"STARTTLS not offered", p.plain, store::SmtpSecurity::start_tls, "werkstatt", good, trusting_, Kind::ConnectionFailed,
       "STARTTLS not supported.", false},
      {"implicit TLS to a plain server", p.plain, store::SmtpSecurity::tls, "werkstatt", good, trusting_,
       Kind::ConnectionFailed, HasSubstr("wrong version number"), false},
      {"STARTTLS to an implicit-TLS server, which waits for a handshake", p.implicit_tls, store::SmtpSecurity::start_tls,
       "werkstatt", good, trusting_, Kind::ConnectionFailed,
       // The wait for the greeting and the connection's own limit end at the same moment.
       AnyOf(Eq("server response timeout"), HasSubstr("timed out")), false},
      {"a certificate of an unknown CA", p.start_tls, store::SmtpSecurity::start_tls, "werkstatt", good, system_roots_,
       Kind::ConnectionFailed, "SSL certificate problem: unable to get local issuer certificate", false},
      {"a certificate of an unknown CA, implicit TLS", p.implicit_tls, store::SmtpSecurity::tls, "werkstatt", good,
       system_roots_, Kind::ConnectionFailed, "SSL certificate problem: unable to get local issuer certificate", false},
      {"a certificate for another name", p.implicit_tls, store::SmtpSecurity::tls, "werkstatt", good, trusting_,
       Kind::ConnectionFailed,
       "SSL: no alternative certificate subject name matches target host name '127.0.0.1'", false, "127.0.0.1"},
      {"neither PLAIN nor LOGIN offered", p.foreign_only, store::SmtpSecurity::start_tls, "werkstatt", good, trusting_,
       Kind::ConnectionFailed, "the server offers no login by PLAIN or LOGIN", false},
      {"nothing listening", p.plain, store::SmtpSecurity::start_tls, "werkstatt", good, trusting_, Kind::ConnectionFailed,
       HasSubstr("Couldn't connect to server"), false, "localhost", nobody_listens},
      {"a host that carries a user", p.start_tls, store::SmtpSecurity::start_tls, "werkstatt", good, trusting_,
       Kind::ConnectionFailed, "x@example.de:" + std::to_string(p.start_tls.port()) + ": Bad hostname", false,
       "x@example.de"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto settings = account(c.peer, c.security, c.user);
    settings.host = c.host;
    if (c.port) settings.port = *c.port;
    const auto accepted_before = c.peer.accepted().size();
    const auto logins_before = c.peer.logins();
    auto sent = c.transport.send(settings, c.password, message(settings));
    // error() may be read only when there is no value, so an unexpected success ends the test
    // here.
    ASSERT_FALSE(sent.has_value());
    EXPECT_EQ(mail_error_code(sent.error().kind), mail_error_code(c.kind));
    EXPECT_THAT(sent.error().text, c.text);
    EXPECT_EQ(c.peer.accepted().size(), accepted_before) << "the server accepted the message";
    // Only whether a login was tried matters, not how often. Where logs_in is false, none may be
    // tried, not even on the server that offers one without TLS.
    EXPECT_EQ(c.peer.logins() > logins_before, c.logs_in);
    // Nothing of the login reaches the description: neither the password nor the base64 the
    // client sent it in.
    const std::string plain_login = std::string(1, '\0') + c.user + '\0' + c.password;
    // Each form needs its own search, since base64 works in groups of 3 bytes. For "werkstatt" and
    // "falsch" the password follows 1 + 9 + 1 = 11 bytes, in the middle of a group, so its own
    // base64 does not appear inside that of the PLAIN login.
    for (const std::string& secret : {c.password, encode_base64(c.password), encode_base64(plain_login)}) {
      EXPECT_EQ(sent.error().text.find(secret), std::string::npos);
    }
  }
}

}  // namespace
}  // namespace korvanta::desktop::mail
