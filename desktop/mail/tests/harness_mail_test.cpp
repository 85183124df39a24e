// The built harness sending a real test message: the password kept in the real Secret Service
// (--secret-service, under tests/with_secret_service.sh of the secret store) from one harness
// process to the next, and the SMTP server's certificate trusted only through --smtp-ca-file.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "base/identifier.hpp"
#include "desktop/harness/tests/harness_run.hpp"
#include "desktop/mail/tests/mail_peers.hpp"

namespace korvanta::desktop::mail {
namespace {

using harness::testing::line_value;
using harness::testing::run_harness;
using harness::testing::TempFolder;

std::string contents_of(const std::filesystem::path& folder) {
  std::string all;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
    if (!entry.is_regular_file()) continue;
    std::ifstream in(entry.path(), std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    all += text.str();
  }
  return all;
}

TEST(HarnessMail, SendsWithThePasswordFromTheSecretServiceAndTrustsOnlyTheGivenCa) {
  if (std::getenv("KORVANTA_SECRET_SERVICE") == nullptr) {
    GTEST_SKIP() << "no private Secret Service (run through tests/with_secret_service.sh)";
  }
  testing::TestCertificates certificates;
  testing::SmtpPeer peer(testing::PeerTls::Implicit, "PLAIN LOGIN", certificates);
  peer.wait_until_ready();
  TempFolder folder;
  const std::vector<std::string> secret_service = {"--secret-service"};
  const std::vector<std::string> trusting = {"--secret-service", "--smtp-ca-file", certificates.ca_file().string()};
  const std::string send = R"({"command":"send_test_email","args":{"to":"kundin@example.de"}})";

  auto saved = run_harness(
      folder.path(),
      {R"({"command":"initialize_workspace","args":{"input":["Dellen-Doktor","PC","Ina"]}})",
       fmt::format(R"({{"command":"update_email_settings","args":{{"opId":"{}","expectedVersion":null,)"
                   R"("settings":{{"host":"localhost","port":{},"security":"tls","username":"werkstatt",)"
                   R"("from_address":"werkstatt@dellen-doktor.de"}},"password":{}}}}})",
                   uuid_string(new_id()), peer.port(), json_string_text(testing::peer_password)),
       R"({"command":"get_email_setup"})"},
      secret_service);
  ASSERT_EQ(saved.size(), 3u);
  EXPECT_EQ(saved[1], R"({"ok":1})");
  EXPECT_EQ(line_value(saved[2])["ok"]["password_set"], true);

  // A new process: the password comes from the Secret Service, the certificate from the CA file.
  EXPECT_EQ(run_harness(folder.path(), {send}, trusting), std::vector<std::string>{R"({"ok":null})"});
  const auto accepted = peer.accepted();
  ASSERT_EQ(accepted.size(), 1u);
  EXPECT_EQ(accepted[0].envelope["password"], testing::peer_password);
  EXPECT_EQ(accepted[0].envelope["rcpt_tos"], Json::parse(R"(["kundin@example.de"])"));

  // Without the CA file the system's roots do not know the server.
  const Json untrusted = line_value(run_harness(folder.path(), {send}, secret_service).at(0));
  EXPECT_EQ(untrusted["error"]["code"], "smtp_connection_failed");
  EXPECT_EQ(untrusted["error"]["message"], "SSL certificate problem: unable to get local issuer certificate");
  // Without --secret-service the secrets are the harness's own, in memory: none yet.
  const Json in_memory = line_value(run_harness(folder.path(), {send}).at(0));
  EXPECT_EQ(in_memory["error"]["code"], "email_password_missing");

  // The password is in none of the data folder's files: not in the database, not in the log.
  EXPECT_EQ(contents_of(folder.path() / "data").find(testing::peer_password), std::string::npos);
}

}  // namespace
}  // namespace korvanta::desktop::mail
