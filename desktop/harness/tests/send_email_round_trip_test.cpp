// send_email through the harness's HTTP mode against aiosmtpd: the same operation id sent twice
// at once, as a page retrying a slow send does, reaches the mail server once.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <string>
#include <thread>

#include "base/identifier.hpp"
#include "desktop/harness/tests/http_harness.hpp"
#include "desktop/mail/tests/mail_peers.hpp"

namespace korvanta::desktop::harness::testing {
namespace {

namespace peers = mail::testing;

TEST(SendEmail, TwoSendsUnderOneOperationIdAtOnceSendOneMessageAndAnswerItsRecord) {
  peers::TestCertificates certificates;
  peers::SmtpPeer peer(peers::PeerTls::StartTls, "PLAIN LOGIN", certificates);
  peer.wait_until_ready();
  TempFolder folder;
  HttpHarness harness(folder.path(), {}, {"--smtp-ca-file", certificates.ca_file().string()});
  harness.set_read_timeout(120);

  ASSERT_EQ(harness.command("initialize_workspace", R"({"input":["Dellen-Doktor","PC","Ina"]})").status, 200);
  // The user "slow" makes the server wait 3 s before MAIL and again after the data: the second
  // send arrives while the first is still talking to it.
  const Reply saved = harness.command(
      "update_email_settings",
      to_compact_text(Json{{"opId", uuid_string(new_id())},
                           {"expectedVersion", nullptr},
                           {"settings",
                            {{"host", "localhost"},
                             {"port", peer.port()},
                             {"security", "start_tls"},
                             {"username", "slow"},
                             {"from_address", "werkstatt@dellen-doktor.de"}}},
                           {"password", peers::peer_password}}));
  ASSERT_EQ(saved.body, "1");

  const std::string send = to_compact_text(Json{{"opId", uuid_string(new_id())},
                                                {"input",
                                                 {{"job_id", nullptr},
                                                  {"document_ids", Json::array()},
                                                  {"to", {"kundin@example.de"}},
                                                  {"cc", Json::array()},
                                                  {"subject", "Ihr Termin"},
                                                  {"body", "Guten Tag"}}}});
  Reply first;
  Reply second;
  std::thread one([&] { first = harness.command("send_email", send); });
  std::thread other([&] { second = harness.command("send_email", send); });
  one.join();
  other.join();

  EXPECT_EQ(first.status, 200) << first.body;
  EXPECT_EQ(second.status, 200) << second.body;
  EXPECT_EQ(second.body, first.body);
  const Json record = line_value(first.body);
  EXPECT_EQ(record["data"]["to"], Json::array({"kundin@example.de"}));
  // One login, one message: the other send waited for the first and answered its record.
  EXPECT_EQ(peer.logins(), 1u);
  const auto accepted = peer.accepted();
  ASSERT_EQ(accepted.size(), 1u);
  EXPECT_NE(accepted[0].content.find("Message-ID: " + record["data"]["message_id"].get<std::string>()),
            std::string::npos);
}

}  // namespace
}  // namespace korvanta::desktop::harness::testing
