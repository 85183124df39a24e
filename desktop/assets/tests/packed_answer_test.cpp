/*
 * Checks which answers pack_answer compresses and that unpacking gives the same text back. Only a
 * 200 JSON answer of sufficient length is packed and marked with a header; the others must keep
 * their body and gain no header.
 */
#include "desktop/assets/packed_answer.hpp"

#include <gtest/gtest.h>

#include <string>

#include "desktop/assets/tests/gunzip.hpp"

namespace korvanta::desktop::assets {
namespace {

using testing::gunzip;

// The length is checked before each item and items are added whole, so the closed list is always
// longer than bytes.
std::string list_of(std::size_t bytes) {
  std::string text = "[";
  for (int i = 0; text.size() < bytes; ++i) text += (i ? "," : "") + std::string("{\"n\":") + std::to_string(i) + ",\"c\":\"Jürgen Weiß, Škoda\"}";
  return text + "]";
}

TEST(PackedAnswer, ALongJsonResultIsPackedToItsTextAndSaysSo) {
  const std::string text = list_of(2 * 1024 * 1024);
  WebResponse response{200, "application/json", {}, text};
  pack_answer(response);
  ASSERT_EQ(response.headers.size(), 1u);
  EXPECT_EQ(response.headers[0].first, packed_header);
  EXPECT_EQ(response.headers[0].second, "gzip");
  EXPECT_LT(response.body.size(), text.size() / 4);
  EXPECT_EQ(gunzip(response.body), text);
}

TEST(PackedAnswer, OtherAnswersStayAsTheyAre) {
  const std::string long_text = list_of(pack_from_bytes);
  // The first text is cut to pack_from_bytes - 2 and closed with one character, which leaves it
  // one byte short of the limit. The other two are long enough and differ only in status or type.
  const WebResponse cases[] = {
      {200, "application/json", {}, long_text.substr(0, pack_from_bytes - 2) + "]"},  // short of the length
      {400, "application/json", {}, long_text},                                       // a rejection
      {200, "application/octet-stream", {}, long_text},                               // bytes
  };
  for (const auto& original : cases) {
    WebResponse response = original;
    pack_answer(response);
    EXPECT_TRUE(response.headers.empty()) << original.status << " " << original.media_type;
    EXPECT_EQ(response.body, original.body) << original.status << " " << original.media_type;
  }
}

TEST(PackedAnswer, OnlyARequestThatNamesGzipAsksForIt) {
  // Names are compared whole, without regard to case or surrounding spaces, so "gzipped" does not
  // count.
  const std::pair<const char*, bool> cases[] = {
      {"gzip", true}, {"br, GZip", true}, {" deflate ,gzip ", true}, {"", false}, {"gzipped", false}, {"deflate", false},
  };
  for (const auto& [value, asks] : cases) EXPECT_EQ(accepts_packed(value), asks) << value;
}

}  // namespace
}  // namespace korvanta::desktop::assets
