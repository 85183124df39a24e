/*
 * Checks how request paths find their asset, how an asset becomes a response, and whether the
 * table built into the program is consistent. The first tests run on a small handmade table with
 * real Brotli streams and one broken entry. The last ones walk the embedded table, decompress each
 * entry and work out the script digests again, so they hold for whatever front end was built in.
 */
#include <brotli/encode.h>
#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "desktop/assets/asset_table.hpp"
#include "desktop/assets/web_response.hpp"

namespace korvanta::desktop::assets {
namespace {

// size goes in as the capacity of the buffer and comes back as the number of bytes written, so the
// vector is cut to it afterwards.
std::vector<std::uint8_t> compress(std::string_view text) {
  std::vector<std::uint8_t> out(BrotliEncoderMaxCompressedSize(text.size()) + 16);
  std::size_t size = out.size();
  EXPECT_TRUE(BrotliEncoderCompress(BROTLI_MAX_QUALITY, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, text.size(),
                                    reinterpret_cast<const std::uint8_t*>(text.data()), &size, out.data()));
  out.resize(size);
  return out;
}

// Builds the digest as a policy source, single quotes included. The 32 hash bytes become 44 Base64
// characters, and EVP_EncodeBlock adds a terminating zero, so 45 of the 48 bytes are used; n
// leaves the zero out.
std::string script_digest(std::string_view bytes) {
  std::array<unsigned char, 32> digest{};
  unsigned int length = 0;
  EVP_Digest(bytes.data(), bytes.size(), digest.data(), &length, EVP_sha256(), nullptr);
  std::array<unsigned char, 48> b64{};
  const int n = EVP_EncodeBlock(b64.data(), digest.data(), 32);
  return "'sha256-" + std::string(reinterpret_cast<const char*>(b64.data()), static_cast<std::size_t>(n)) + "'";
}

// Answers the first header of that exact name. The marker for a missing one keeps it apart from a
// header whose value is empty.
const std::string value_of(const WebResponse& response, std::string_view name) {
  for (const auto& [key, value] : response.headers) {
    if (key == name) return value;
  }
  return "<absent>";
}

// A small table in the generator's form: sorted keys, real Brotli streams.
struct FixtureTable {
  static constexpr std::string_view kIndex = "<!doctype html><title>Korvanta</title>";
  static constexpr std::string_view kScript = "console.log('x')";
  std::vector<std::uint8_t> index = compress(kIndex);
  std::vector<std::uint8_t> about = compress("about page");
  std::vector<std::uint8_t> script = compress(kScript);
  std::vector<std::uint8_t> docs = compress("docs index");
  std::vector<std::uint8_t> broken{0xff, 0x00, 0x12};
  // Members are initialised in the order they are declared, so this list must stay below the byte
  // vectors it uses, and table below this list and digests. The last value of an entry is the
  // length of its unpacked text, such as 10 for "about page".
  std::vector<Asset> assets{
      {"/about.html", about, "text/html", 10},
      {"/assets/app.js", script, "text/javascript", kScript.size()},
      {"/broken.css", broken, "text/css", 40},
      {"/docs/index.html", docs, "text/html", 10},
      {"/index.html", index, "text/html", kIndex.size()},
  };
  std::vector<std::string_view> digests{"'sha256-AAAA'", "'sha256-BBBB'"};
  AssetTable table{assets, digests};
};

TEST(AssetTable, ResolvesRequestPathsInFallbackOrder) {
  FixtureTable fixture;
  struct Case {
    std::string_view path;
    std::string_view key;
  };
  // The expected keys show the order: "/about" has no entry of its own and gets ".html" added,
  // "/docs" gets "/index.html" added, and what still matches nothing ends at the entry document,
  // even a missing script.
  const Case cases[] = {
      {"/", "/index.html"},
      {"", "/index.html"},
      {"/index.html", "/index.html"},
      {"/kunden", "/index.html"},            // a route of the page, no asset: the entry document
      {"/assets/missing.js", "/index.html"},
      {"/assets/app.js", "/assets/app.js"},
      {"/assets/app.js/", "/assets/app.js"},  // one trailing slash is dropped
      {"/about", "/about.html"},
      {"/docs", "/docs/index.html"},
      {"/docs/", "/docs/index.html"},
      {"/ASSETS/APP.JS", "/index.html"},      // keys are exact
  };
  for (const auto& c : cases) {
    const Asset* asset = fixture.table.resolve(c.path);
    ASSERT_NE(asset, nullptr) << c.path;
    EXPECT_EQ(asset->key, c.key) << c.path;
  }
}

TEST(AssetTable, ResolvesNothingWithoutEntryDocument) {
  FixtureTable fixture;
  fixture.assets.pop_back();  // drop /index.html
  // A new table is needed, since the fixture's own was made while the entry document was still
  // listed.
  const AssetTable table{fixture.assets, fixture.digests};
  EXPECT_EQ(table.resolve("/kunden"), nullptr);
  // Only the last fallback needs the entry document; "/about" still reaches "/about.html".
  EXPECT_NE(table.resolve("/about"), nullptr);
}

TEST(WebResponse, HtmlCarriesThePolicyWithEveryScriptDigest) {
  FixtureTable fixture;
  const WebResponse root = asset_response(fixture.table, "/");
  EXPECT_EQ(root.status, 200);
  EXPECT_EQ(root.media_type, "text/html");
  EXPECT_EQ(root.body, FixtureTable::kIndex);
  // The digests stand in the table's order, each after one space, inside script-src.
  EXPECT_EQ(value_of(root, "Content-Security-Policy"),
            "default-src 'self'; img-src 'self' data: blob:; style-src 'self' 'unsafe-inline'; "
            "script-src 'self' 'sha256-AAAA' 'sha256-BBBB'; connect-src 'self'");
  EXPECT_EQ(asset_response(fixture.table, "/index.html").body, root.body);
  // A page route answers with the entry document's text and not with a 404.
  EXPECT_EQ(asset_response(fixture.table, "/kunden").body, root.body);
}

TEST(WebResponse, ScriptsAreServedDecompressedWithTheirTypeAndNoPolicy) {
  FixtureTable fixture;
  const WebResponse script = asset_response(fixture.table, "/assets/app.js");
  EXPECT_EQ(script.status, 200);
  EXPECT_EQ(script.media_type, "text/javascript");
  EXPECT_EQ(script.body, FixtureTable::kScript);
  EXPECT_EQ(value_of(script, "Content-Security-Policy"), "<absent>");
  EXPECT_EQ(value_of(script, "X-Content-Type-Options"), "nosniff");
}

TEST(WebResponse, UndecodableAssetIsAServerError) {
  FixtureTable fixture;
  const WebResponse response = asset_response(fixture.table, "/broken.css");
  EXPECT_EQ(response.status, 500);
  EXPECT_EQ(response.body, "asset cannot be decoded");
}

// The table compiled into the program, whichever front end it was built from.
TEST(EmbeddedAssets, TableIsSortedAndEveryEntryDecodesToItsSize) {
  const AssetTable table = embedded_asset_table();
  ASSERT_FALSE(table.assets().empty());
  EXPECT_TRUE(std::is_sorted(table.assets().begin(), table.assets().end(),
                             [](const Asset& a, const Asset& b) { return a.key < b.key; }));
  for (const Asset& asset : table.assets()) {
    EXPECT_TRUE(asset.key.starts_with('/')) << asset.key;
    auto bytes = decompress(asset);
    // Stops the test here, because the next check reads the optional's value.
    ASSERT_TRUE(bytes.has_value()) << asset.key;
    EXPECT_EQ(bytes->size(), asset.size) << asset.key;
  }
  const Asset* index = table.find("/index.html");
  ASSERT_NE(index, nullptr);
  EXPECT_EQ(index->media_type, "text/html");
  EXPECT_NE(decompress(*index)->find("<title>Korvanta</title>"), std::string::npos);
}

TEST(EmbeddedAssets, DigestsAreExactlyThoseOfTheScripts) {
  const AssetTable table = embedded_asset_table();
  std::vector<std::string> expected;
  for (const Asset& asset : table.assets()) {
    if (asset.media_type == "text/javascript") expected.push_back(script_digest(*decompress(asset)));
  }
  ASSERT_FALSE(expected.empty());
  // The comparison below depends on order, so it also requires the table to list its digests
  // sorted, with one for each script.
  std::sort(expected.begin(), expected.end());
  const std::vector<std::string> actual(table.script_digests().begin(), table.script_digests().end());
  EXPECT_EQ(actual, expected);
  // 53 is 8 characters for the opening quote and "sha256-", 44 of Base64 and 1 closing quote.
  for (const auto& digest : actual) EXPECT_EQ(digest.size(), 53u) << digest;

  const std::string policy = content_security_policy(table);
  // The space in front shows that the digest stands as a source of its own in the policy.
  for (const auto& digest : actual) EXPECT_NE(policy.find(" " + digest), std::string::npos);
}

}  // namespace
}  // namespace korvanta::desktop::assets
