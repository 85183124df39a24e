/*
 * Pins down which settings switch updates on, how a minisign public key is read in its two
 * accepted forms, how the endpoint's placeholders are filled in, and how versions parse and
 * compare. The tests call the functions directly and never reach the network. The one on key files
 * has the minisign tool make a fresh key in a temporary folder, so it needs that program on PATH.
 */
#include <gtest/gtest.h>

#include "base/base64.hpp"
#include "desktop/updater/tests/update_server.hpp"
#include "desktop/updater/update_config.hpp"
#include "desktop/updater/version.hpp"

namespace korvanta::desktop::updater {
namespace {

// A real minisign key line (the key itself is never used to sign anything here).
constexpr std::string_view good_key = "RWTqYAe+9TecjjAdjAv63PAkYtc0u8qTmf1JnGJAMPsBeSKlYtle0eJ2";

// Each refused row breaks one setting and keeps the other valid, so a failure points at its cause.
// The scheme is compared exactly: capitals or a leading space are enough to leave updates off.
TEST(UpdateConfig, IsConfiguredOnlyWithAnHttpsEndpointAndAMinisignKey) {
  struct Case {
    std::string endpoint;
    std::string key;
    bool configured;
  };
  // The row of 'A's has 55 + 1 = 56 characters, the right length, so only its "!" can fail it. The
  // "RU" row differs from good_key in one letter, which turns the first two decoded bytes from
  // "Ed" into "ED".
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

// The 56 characters decode to 42 bytes: two for the algorithm, eight for the key id, 32 for the
// key. The id is a little-endian number: good_key holds EA 60 07 BE F5 37 9C 8E, and the text
// starts from the last byte.
TEST(UpdateConfig, TheKeyLineDecodesToItsKeyId) {
  auto key = parse_public_key(good_key);
  // Must stop the test here, as the next lines dereference the key.
  ASSERT_TRUE(key.has_value());
  // As minisign prints it for this key.
  EXPECT_EQ(key_id_text(key->key_id), "8E9C37F5BE0760EA");
  // minisign writes the number without leading zeros ("%lX"), as one key in sixteen has them.
  EXPECT_EQ(key_id_text({0xEA, 0x60, 0x07, 0xBE, 0xF5, 0x37, 0x9C, 0x0E}), "E9C37F5BE0760EA");
  // The first byte is the lowest, so the seven zero bytes after it are leading zeros and one digit
  // is left.
  EXPECT_EQ(key_id_text({0x01, 0, 0, 0, 0, 0, 0, 0}), "1");
}

TEST(UpdateConfig, TheKeyIsTheBase64OfItsKeyFileOrTheKeyLineAlone) {
  testing::TempFolder folder;
  const testing::SigningKey minisign(folder.path());
  const std::string file = testing::read_file(folder.path() / "minisign.pub");
  // The comment names the key id without leading zeros, so the file's length varies with the key.
  ASSERT_EQ(minisign.public_key_file(), encode_base64(file));
  const auto from_file = parse_public_key(minisign.public_key_file());
  const auto from_line = parse_public_key(minisign.public_key());
  ASSERT_TRUE(from_file.has_value());
  ASSERT_TRUE(from_line.has_value());
  EXPECT_EQ(from_file->key_id, from_line->key_id);
  EXPECT_EQ(from_file->key, from_line->key);
  // minisign names the key in its comment line.
  EXPECT_NE(file.find("minisign public key " + key_id_text(from_file->key_id)), std::string::npos) << file;

  const std::string line = minisign.public_key();
  struct Case {
    std::string_view name;
    std::string key;
  };
  // From "no comment line" on, the base64 itself is valid, so the refusal has to come from the
  // decoded text or, in the last row, from the length.
  const Case refused[] = {
      {"the file's text unencoded", file},
      {"one character short", minisign.public_key_file().substr(1)},
      {"base64 without its padding", minisign.public_key_file().substr(0, 151)},
      {"no comment line", encode_base64(line + "\n")},
      {"another first line", encode_base64("trusted comment: minisign public key\n" + line + "\n")},
      {"a third line", encode_base64("untrusted comment: k\n" + line + "\n" + line + "\n")},
      {"a key line of another algorithm", encode_base64("untrusted comment: k\nRU" + line.substr(2) + "\n")},
      {"a key line one character short", encode_base64("untrusted comment: k\n" + line.substr(1) + "\n")},
      {"far too long", encode_base64("untrusted comment: " + std::string(2000, 'k') + "\n" + line + "\n")},
  };
  for (const auto& c : refused) EXPECT_FALSE(parse_public_key(c.key).has_value()) << c.name;
  // Line ends of another system and a file without its last line feed read the same.
  for (const std::string& other : {encode_base64("untrusted comment: k\r\n" + line + "\r\n"),
                                   encode_base64("untrusted comment: k\n" + line)}) {
    // The comment here is just "k", so the text after "untrusted comment: " is free and need not
    // name the key id.
    const auto key = parse_public_key(other);
    ASSERT_TRUE(key.has_value()) << other;
    EXPECT_EQ(key->key, from_line->key);
  }
}

// Fails in a build compiled with a valid endpoint and key.
TEST(UpdateConfig, TheBuildSettingsAreEmptySoABuildIsNotConfigured) {
  EXPECT_FALSE(checked_update_config(build_update_settings()).has_value());
}

TEST(UpdateConfig, EveryPlaceholderOfTheEndpointIsFilledIn) {
  const Platform platform{"0.4.0", "linux", "x86_64", "bin"};
  // {{target}} stands in the path and again in the query, so replacing only the first occurrence
  // would fail.
  EXPECT_EQ(release_address("https://u.example/{{target}}/{{arch}}/{{current_version}}?b={{bundle_type}}&t={{target}}",
                            platform),
            "https://u.example/linux/x86_64/0.4.0?b=bin&t=linux");
  // An unknown name and a placeholder that is never closed are no errors; their characters are
  // copied as they are.
  EXPECT_EQ(release_address("https://u.example/{{unknown}}/{{arch", platform), "https://u.example/{{unknown}}/{{arch");
}

TEST(Version, ComparesNumberByNumber) {
  // value() throws on a refused text, so a mistyped version fails the test instead of being
  // compared.
  auto v = [](std::string_view text) { return Version::parse(text).value(); };
  EXPECT_GT(v("0.10.0"), v("0.9.9"));
  EXPECT_GT(v("0.4.1"), v("0.4.0"));
  EXPECT_GT(v("1.0.0"), v("0.99.99"));
  EXPECT_EQ(v("0.4"), v("0.4.0"));
  EXPECT_EQ(v("0.04.0"), v("0.4.0"));
  // The shorter version is filled up with a zero, so the fourth numbers 0 and 1 decide.
  EXPECT_LT(v("0.4.0"), v("0.4.0.1"));
}

TEST(Version, RefusesAnythingButNumbersAndDots) {
  // The last text is all digits but above 18446744073709551615, the largest 64-bit number, so it
  // is refused for overflow.
  for (std::string_view text : {"", "v0.5.0", "0.5.0-beta", "0..5", "0.5.", ".5", "0.5.0 ", "1.x", "99999999999999999999"}) {
    EXPECT_FALSE(Version::parse(text).has_value()) << text;
  }
}

}  // namespace
}  // namespace korvanta::desktop::updater
