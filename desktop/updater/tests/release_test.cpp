// The update check against a real https server.
#include <gtest/gtest.h>

#include "desktop/updater/release.hpp"
#include "desktop/updater/tests/update_server.hpp"

namespace korvanta::desktop::updater {
namespace {

using testing::TempFolder;
using testing::TestHttpsServer;

// The configuration needs a key it accepts, but the update check verifies no signature, so it does
// not matter whose key this is.
constexpr std::string_view any_key = "RWTqYAe+9TecjjAdjAv63PAkYtc0u8qTmf1JnGJAMPsBeSKlYtle0eJ2";
// The running version 0.4.0 is what the versions offered in these tests are compared with.
const Platform platform{"0.4.0", "linux", "x86_64", "bin"};

class ReleaseCheck : public ::testing::Test {
 protected:
  // The endpoint must be built from the running server's address, so each test gets its own
  // configuration; value() throws if the settings are refused.
  UpdateConfig config(std::string_view path) const {
    return checked_update_config(UpdateSettings{server_.url(path), std::string(any_key), server_.ca_file()}).value();
  }
  SystemResult<std::optional<UpdateOffer>> check(std::string_view path = "release") const {
    return check_release(HttpsClient(server_.ca_file()), config(path), platform);
  }

  TempFolder folder_;
  TestHttpsServer server_{folder_.path()};
};

TEST_F(ReleaseCheck, AsksWithThePlaceholdersFilledIn) {
  // With 204 there is no body to read, so the test depends only on the address that was asked for.
  server_.answer_status("release", 204);
  ASSERT_TRUE(check("release?v={{current_version}}&t={{target}}&a={{arch}}&b={{bundle_type}}").has_value());
  EXPECT_EQ(server_.requests(), std::vector<std::string>{"/release?v=0.4.0&t=linux&a=x86_64&b=bin"});
}

TEST_F(ReleaseCheck, ANewerReleaseIsOfferedWithItsDateInSecondsAndItsNotes) {
  // 0.10.0 is newer than 0.4.0 only when the parts are compared as numbers; as text it would sort
  // before it. The date has an offset and a fraction: 10:00:00.750 at +02:00 is 08:00:00.750 UTC,
  // and the 750 ms are dropped.
  server_.put("release", R"({"version":"0.10.0","pub_date":"2026-03-01T10:00:00.750+02:00","notes":"Fehler behoben",)"
                         R"("url":"https://127.0.0.1/pkg","signature":"sig text"})");
  auto offer = check();
  ASSERT_TRUE(offer.has_value()) << offer.error().text;
  // The outer result tells failure from success, the inner optional whether there is an offer;
  // both must hold before the fields are read.
  ASSERT_TRUE(offer->has_value());
  EXPECT_EQ((*offer)->version, "0.10.0");
  EXPECT_EQ((*offer)->date, 1772352000);  // 2026-03-01T08:00:00Z
  EXPECT_EQ((*offer)->notes, "Fehler behoben");
  EXPECT_EQ((*offer)->url, "https://127.0.0.1/pkg");
  EXPECT_EQ((*offer)->signature, "sig text");
}

TEST_F(ReleaseCheck, NoUpdateWhenNothingNewerIsOffered) {
  struct Case {
    std::string_view name;
    std::string body;
  };
  const Case cases[] = {
      {"no content", ""},
      {"same version", R"({"version":"0.4.0","url":"https://x/p","signature":"s"})"},
      {"older version", R"({"version":"0.3.9","url":"https://x/p","signature":"s"})"},
      // Not newer, so its plain-http address does not matter.
      {"older over http", R"({"version":"0.3.0","url":"http://x/p","signature":"s"})"},
  };
  for (const auto& c : cases) {
    // An empty body stands for the 204 answer, which has none.
    if (c.body.empty()) {
      server_.answer_status("release", 204);
    } else {
      // The status set by the 204 case would otherwise still apply to the bodies that follow.
      // Removing a file that is already gone is no error, so later cases can repeat this.
      std::filesystem::remove(folder_.path() / "root" / "release.status");
      server_.put("release", c.body);
    }
    auto offer = check();
    ASSERT_TRUE(offer.has_value()) << c.name << ": " << offer.error().text;
    // No update is a success with an empty optional, not an error.
    EXPECT_FALSE(offer->has_value()) << c.name;
  }
}

TEST_F(ReleaseCheck, OptionalMembersMayBeMissingOrNull) {
  // Covers a null member, a missing one (notes) and an unknown one (extra), which is ignored.
  server_.put("release", R"({"version":"0.5.0","pub_date":null,"url":"https://x/p","signature":"s","extra":1})");
  auto offer = check();
  // The message picks its text by the outer result, so error() is not called when the check
  // succeeded without an offer.
  ASSERT_TRUE(offer.has_value() && offer->has_value()) << (offer ? "none" : offer.error().text);
  EXPECT_EQ((*offer)->date, std::nullopt);
  EXPECT_EQ((*offer)->notes, std::nullopt);
}

TEST_F(ReleaseCheck, AnythingElseIsAnError) {
  struct Case {
    std::string_view name;
    int status;
    std::string body;
    std::string error;
  };
  // The status is judged before the body: "{}" with 500 reports the status, not a missing field.
  // Columns count from 1: the missing url is noticed at the closing brace, column 35, and the bad
  // date at its closing quote, column 39. The last two bodies are well-formed releases, refused
  // for their version and their address.
  const Case cases[] = {
      {"server error", 500, "{}", "the update service answered HTTP status 500"},
      {"not found", 404, "", "the update service answered HTTP status 404"},
      {"not json", 200, "<html>", "invalid answer of the update service: expected value at line 1 column 1"},
      {"no url", 200, R"({"version":"0.5.0","signature":"s"})",
       "invalid answer of the update service: missing field `url` at line 1 column 35"},
      {"bad date", 200, R"({"version":"0.5.0","pub_date":"gestern","url":"https://x/p","signature":"s"})",
       "invalid answer of the update service: premature end of input at line 1 column 39"},
      {"bad version", 200, R"({"version":"0.5.0-rc1","url":"https://x/p","signature":"s"})",
       "invalid version 0.5.0-rc1 in the answer of the update service"},
      {"plain http package", 200, R"({"version":"0.5.0","url":"http://127.0.0.1/p","signature":"s"})",
       "the update package is not offered over https: http://127.0.0.1/p"},
  };
  for (const auto& c : cases) {
    server_.put("release", c.body);
    // Set for each case, 200 included, so that no status carries over from the case before.
    server_.answer_status("release", c.status);
    auto offer = check();
    ASSERT_FALSE(offer.has_value()) << c.name;
    EXPECT_EQ(offer.error().text, c.error) << c.name;
  }
}

TEST_F(ReleaseCheck, RedirectsAreFollowedOverHttpsOnly) {
  // The offer can only come from the second address, so receiving it proves that the redirect was
  // followed.
  server_.put("moved/release", R"({"version":"0.5.0","url":"https://x/p","signature":"s"})");
  server_.redirect("release", server_.url("moved/release"));
  auto offer = check();
  ASSERT_TRUE(offer.has_value() && offer->has_value()) << (offer ? "none" : offer.error().text);

  // The plain-http address is refused before anything is asked there.
  server_.redirect("release", "http://127.0.0.1:9/moved/release");
  offer = check();
  ASSERT_FALSE(offer.has_value());
  // Only the start of the message is compared, so the rest, which describes the transfer error,
  // may be worded differently.
  EXPECT_TRUE(offer.error().text.starts_with("cannot reach the update service: ")) << offer.error().text;
  EXPECT_NE(offer.error().text.find("http"), std::string::npos) << offer.error().text;
}

TEST_F(ReleaseCheck, TheServerMustProveItsNameWithATrustedCertificate) {
  // A 204 would count as success, so a failure below can only come from the connection and not
  // from the answer.
  server_.answer_status("release", 204);
  // The system's store does not know the test certificate; another authority does not help either.
  for (const std::optional<std::filesystem::path>& trust : {std::optional<std::filesystem::path>(),
                                                            std::optional(server_.other_ca_file())}) {
    auto offer = check_release(HttpsClient(trust), config("release"), platform);
    ASSERT_FALSE(offer.has_value());
    EXPECT_TRUE(offer.error().text.starts_with("cannot reach the update service: ")) << offer.error().text;
  }
  // The certificate is checked before any HTTP request is sent, so the server must have recorded
  // none.
  EXPECT_TRUE(server_.requests().empty());
}

TEST(ReleaseCheckWithoutServer, AnUnreachableServiceIsAnError) {
  // No test server is started here: the settings are valid and the failure comes from the
  // connection itself.
  auto config = checked_update_config(UpdateSettings{"https://127.0.0.1:9/release", std::string(any_key), std::nullopt});
  auto offer = check_release(HttpsClient(std::nullopt), config.value(), platform);
  ASSERT_FALSE(offer.has_value());
  EXPECT_TRUE(offer.error().text.starts_with("cannot reach the update service: ")) << offer.error().text;
}

}  // namespace
}  // namespace korvanta::desktop::updater
