#include <gtest/gtest.h>

#include "desktop/updater/update_config.hpp"
#include "desktop/updater/version.hpp"

namespace korvanta::desktop::updater {
namespace {

// A real minisign key line (the key itself is never used to sign anything here).
constexpr std::string_view good_key = "RWTqYAe+9TecjjAdjAv63PAkYtc0u8qTmf1JnGJAMPsBeSKlYtle0eJ2";

TEST(UpdateConfig, IsConfiguredOnlyWithAnHttpsEndpointAndAMinisignKey) {
  struct Case {
    std::string endpoint;
    std::string key;
    bool configured;
  };
  const Case cases[] = {
      {"https://updates.example/korvanta/{{target}}", std::string(good_key), true},
      {"", std::string(good_key), false},
      {"http://updates.example/korvanta", std::string(good_key), false},
      {"HTTPS://updates.example/korvanta", std::string(good_key), false},
      {" https://updates.example/korvanta", std::string(good_key), false},
      {"https://updates.example/korvanta", "", false},
      // One character short, one too many, not base64, and a key whose algorithm is not "Ed".
      {"https://updates.example/korvanta", std::string(good_key.substr(1)), false},
      {"https://updates.example/korvanta", std::string(good_key) + "=", false},
      {"https://updates.example/korvanta", std::string(55, 'A') + "!", false},
      {"https://updates.example/korvanta", "RUTqYAe+9TecjjAdjAv63PAkYtc0u8qTmf1JnGJAMPsBeSKlYtle0eJ2", false},
  };
  for (const auto& c : cases) {
    auto config = checked_update_config(UpdateSettings{c.endpoint, c.key, std::nullopt});
    EXPECT_EQ(config.has_value(), c.configured) << c.endpoint << " / " << c.key;
  }
}

TEST(UpdateConfig, TheKeyLineDecodesToItsKeyId) {
  auto key = parse_public_key(good_key);
  ASSERT_TRUE(key.has_value());
  // As minisign prints it for this key.
  EXPECT_EQ(key_id_text(key->key_id), "8E9C37F5BE0760EA");
}

TEST(UpdateConfig, TheBuildSettingsAreEmptySoABuildIsNotConfigured) {
  EXPECT_FALSE(checked_update_config(build_update_settings()).has_value());
}

TEST(UpdateConfig, EveryPlaceholderOfTheEndpointIsFilledIn) {
  const Platform platform{"0.4.0", "linux", "x86_64", "bin"};
  EXPECT_EQ(release_address("https://u.example/{{target}}/{{arch}}/{{current_version}}?b={{bundle_type}}&t={{target}}",
                            platform),
            "https://u.example/linux/x86_64/0.4.0?b=bin&t=linux");
  EXPECT_EQ(release_address("https://u.example/{{unknown}}/{{arch", platform), "https://u.example/{{unknown}}/{{arch");
}

TEST(Version, ComparesNumberByNumber) {
  auto v = [](std::string_view text) { return Version::parse(text).value(); };
  EXPECT_GT(v("0.10.0"), v("0.9.9"));
  EXPECT_GT(v("0.4.1"), v("0.4.0"));
  EXPECT_GT(v("1.0.0"), v("0.99.99"));
  EXPECT_EQ(v("0.4"), v("0.4.0"));
  EXPECT_EQ(v("0.04.0"), v("0.4.0"));
  EXPECT_LT(v("0.4.0"), v("0.4.0.1"));
}

TEST(Version, RefusesAnythingButNumbersAndDots) {
  for (std::string_view text : {"", "v0.5.0", "0.5.0-beta", "0..5", "0.5.", ".5", "0.5.0 ", "1.x", "99999999999999999999"}) {
    EXPECT_FALSE(Version::parse(text).has_value()) << text;
  }
}

}  // namespace
}  // namespace korvanta::desktop::updater
