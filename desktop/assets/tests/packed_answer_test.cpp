#include "desktop/assets/packed_answer.hpp"

#include <gio/gio.h>
#include <gtest/gtest.h>

#include <string>

namespace korvanta::desktop::assets {
namespace {

std::string gunzip(const std::string& packed) {
  GConverter* decompressor = G_CONVERTER(g_zlib_decompressor_new(G_ZLIB_COMPRESSOR_FORMAT_GZIP));
  GInputStream* source = g_memory_input_stream_new_from_data(packed.data(), static_cast<gssize>(packed.size()), nullptr);
  GInputStream* stream = g_converter_input_stream_new(source, decompressor);
  std::string text;
  char buffer[65536];
  for (gssize n; (n = g_input_stream_read(stream, buffer, sizeof buffer, nullptr, nullptr)) > 0;) text.append(buffer, n);
  g_object_unref(stream);
  g_object_unref(source);
  g_object_unref(decompressor);
  return text;
}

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
  const std::pair<const char*, bool> cases[] = {
      {"gzip", true}, {"br, GZip", true}, {" deflate ,gzip ", true}, {"", false}, {"gzipped", false}, {"deflate", false},
  };
  for (const auto& [value, asks] : cases) EXPECT_EQ(accepts_packed(value), asks) << value;
}

}  // namespace
}  // namespace korvanta::desktop::assets
