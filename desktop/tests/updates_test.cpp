// The update commands against a local https server, with packages signed for the test.
#include <gtest/gtest.h>

#include "desktop/updates.hpp"
#include "desktop/tests/test_support.hpp"
#include "desktop/updater/tests/update_server.hpp"

namespace korvanta::desktop {
namespace {

using updater::testing::SigningKey;
using updater::testing::TestHttpsServer;

// The state is opened without an update configuration; a test that needs the service calls
// configure() itself.
class UpdateCommands : public CommandTest {
 protected:
  void SetUp() override { open_state(); }

  // Points the open state at the local server, with the test's own key and certificate file. The
  // install target stays none, so update_install would answer "this program cannot install
  // updates".
  void configure() {
    auto service = updater::checked_update_config(
        updater::UpdateSettings{server_.url("release"), key_.public_key(), server_.ca_file()});
    ASSERT_TRUE(service.has_value());
    state_->configure_update_service(UpdateServiceConfig{*service, std::nullopt});
  }

  // The server and the key live in folders inside dir_, a base class member, which is built before
  // them and destroyed after them.
  TestHttpsServer server_{dir_.path() / "server"};
  SigningKey key_{dir_.path() / "key"};
};

TEST_F(UpdateCommands, WithoutAConfigurationNothingIsAsked) {
  EXPECT_EQ(call_text("check_for_update"), error_of("update", "update_failed", "updates are not configured"));
  EXPECT_TRUE(server_.requests().empty());
}

TEST_F(UpdateCommands, TheCheckAnswersTheNewerVersionOrNothing) {
  configure();
  // 1 March 2026 at 08:00 UTC is 1772323200 for midnight plus 28800, hence the date 1772352000
  // below. The url and signature do not appear in the answer.
  server_.put("release", R"({"version":"0.5.0","pub_date":"2026-03-01T08:00:00Z","notes":"Neu: Mahnwesen",)"
                         R"("url":"https://127.0.0.1/pkg","signature":"s"})");
  EXPECT_EQ(call_text("check_for_update"), R"(ok {"version":"0.5.0","date":1772352000,"notes":"Neu: Mahnwesen"})");

  // Without pub_date and notes the offer still counts; both fields are answered as null, not left
  // out.
  server_.put("release", R"({"version":"0.5.0","url":"https://127.0.0.1/pkg","signature":"s"})");
  EXPECT_EQ(call_text("check_for_update"), R"(ok {"version":"0.5.0","date":null,"notes":null})");

  server_.answer_status("release", 204);
  EXPECT_EQ(call_text("check_for_update"), "ok null");
}

TEST_F(UpdateCommands, AFailedCheckIsLoggedAndAnsweredAsUpdateFailed) {
  configure();
  server_.answer_status("release", 503);
  EXPECT_EQ(call_text("check_for_update"),
            error_of("update", "update_failed", "the update service answered HTTP status 503"));
  EXPECT_EQ(last_log_message(), "ERROR update: the update service answered HTTP status 503");
}

}  // namespace
}  // namespace korvanta::desktop
