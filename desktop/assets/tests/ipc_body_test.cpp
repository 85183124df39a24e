/*
 * Checks how ipc_body reads a request body: the media type decides between JSON and raw bytes, and
 * JSON that cannot be accepted comes back as an error.
 */
#include <gtest/gtest.h>

#include "desktop/assets/ipc_response.hpp"

namespace korvanta::desktop::assets {
namespace {

TEST(IpcBody, JsonByItsMediaTypeInAnyCaseAndBytesOtherwise) {
  struct Case {
    const char* media_type;
    bool json;
  };
  // Case and parameters do not matter, but the type must match whole: "application/jsonx" stays
  // bytes.
  const Case cases[] = {
      {"application/json", true},
      {"application/json; charset=utf-8", true},
      {"Application/JSON", true},
      {"application/json ; charset=UTF-8", true},
      {"application/octet-stream", false},
      {"text/plain", false},
      {"", false},
      {"application/jsonx", false},
  };
  for (const auto& c : cases) {
    auto body = ipc_body(c.media_type, R"({"a":1})");
    ASSERT_TRUE(body) << c.media_type;
    EXPECT_EQ(std::holds_alternative<Json>(*body), c.json) << c.media_type;
  }
}

TEST(IpcBody, EmptyJsonIsAnEmptyObjectAndMalformedJsonIsRefused) {
  auto empty = ipc_body("application/json", "");
  ASSERT_TRUE(empty);
  EXPECT_EQ(std::get<Json>(*empty), Json::object());
  auto bad = ipc_body("application/json", "{\"a\":1,\"a\":2}");
  ASSERT_FALSE(bad);
  // Column 10 is the closing quote of the second "a". The outer quotes belong to the text, which
  // is itself a JSON string.
  EXPECT_EQ(bad.error().json, "\"invalid JSON body: serialization error: duplicate field `a` at line 1 column 10\"");
}

}  // namespace
}  // namespace korvanta::desktop::assets
