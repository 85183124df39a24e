#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "desktop/secrets/libsecret_store.hpp"

namespace korvanta::desktop {
namespace {

// Runs under tests/with_secret_service.sh, which starts a private keyring and says so; run by
// hand without it, the cases skip rather than touch the user's own keyring.
class LibsecretStore : public ::testing::Test {
 protected:
  void SetUp() override {
    if (std::getenv("KORVANTA_SECRET_SERVICE") == nullptr) {
      GTEST_SKIP() << "no private Secret Service (run through tests/with_secret_service.sh)";
    }
  }
  // A service name of the test's own: entries of the program's real service stay untouched.
  desktop::LibsecretStore store{"app.korvanta.desktop.test"};
};

TEST_F(LibsecretStore, MissingEntryIsNoneAndRemovingItSucceeds) {
  auto got = store.get("never-written");
  ASSERT_TRUE(got.has_value()) << got.error().text;
  EXPECT_EQ(*got, std::nullopt);
  auto removed = store.remove("never-written");
  EXPECT_TRUE(removed.has_value()) << removed.error().text;
}

TEST_F(LibsecretStore, SecondSetReplacesTheFirstAndRemoveForgetsIt) {
  ASSERT_TRUE(store.set(smtp_password_account, "erstes Passwort").has_value());
  ASSERT_TRUE(store.set(smtp_password_account, "zweites Pässwort ✓").has_value());
  auto got = store.get(smtp_password_account);
  ASSERT_TRUE(got.has_value()) << got.error().text;
  EXPECT_EQ(*got, "zweites Pässwort ✓");

  ASSERT_TRUE(store.remove(smtp_password_account).has_value());
  got = store.get(smtp_password_account);
  ASSERT_TRUE(got.has_value()) << got.error().text;
  EXPECT_EQ(*got, std::nullopt);
}

TEST_F(LibsecretStore, EntriesAreKeptApartByAccountAndService) {
  desktop::LibsecretStore other_service{"app.korvanta.desktop.other"};
  ASSERT_TRUE(store.set("a", "secret a").has_value());
  ASSERT_TRUE(store.set("b", "secret b").has_value());
  EXPECT_EQ(store.get("a").value(), "secret a");
  EXPECT_EQ(store.get("b").value(), "secret b");
  EXPECT_EQ(other_service.get("a").value(), std::nullopt);

  ASSERT_TRUE(store.remove("a").has_value());
  EXPECT_EQ(store.get("a").value(), std::nullopt);
  EXPECT_EQ(store.get("b").value(), "secret b");
  ASSERT_TRUE(store.remove("b").has_value());
}

TEST_F(LibsecretStore, AnEmptySecretIsStoredAsSuch) {
  ASSERT_TRUE(store.set("empty", "").has_value());
  EXPECT_EQ(store.get("empty").value(), std::optional<std::string>(""));
  ASSERT_TRUE(store.remove("empty").has_value());
}

// Run with a session bus address that leads nowhere: every operation answers the error text of
// the Secret Service, never "none" (which would read as "no password stored").
TEST(LibsecretStoreWithoutService, EveryOperationAnswersTheServiceError) {
  if (std::getenv("KORVANTA_NO_SECRET_SERVICE") == nullptr) {
    GTEST_SKIP() << "needs a session bus address that leads nowhere (see CMakeLists.txt)";
  }
  desktop::LibsecretStore store{"app.korvanta.desktop.test"};
  auto got = store.get(smtp_password_account);
  ASSERT_FALSE(got.has_value());
  EXPECT_EQ(got.error().text, "Could not connect: No such file or directory");
  auto set = store.set(smtp_password_account, "x");
  ASSERT_FALSE(set.has_value());
  EXPECT_FALSE(set.error().text.empty());
  auto removed = store.remove(smtp_password_account);
  ASSERT_FALSE(removed.has_value());
  EXPECT_FALSE(removed.error().text.empty());
}

}  // namespace
}  // namespace korvanta::desktop
