/*
 * Checks the harness's line protocol in memory, with no harness process started. parse_request
 * turns one JSON line into a CommandRequest or a DialogRequest, or refuses it with a reason, and
 * answer_line writes the line that goes back. Base64 carries the binary bodies both ways. Answer
 * lines are compared as exact text, so their key order and spacing count too.
 */
#include "desktop/harness/protocol.hpp"

#include <gtest/gtest.h>

namespace korvanta::desktop::harness {
namespace {

RawBody bytes_of(std::string_view text) { return RawBody(text.begin(), text.end()); }

TEST(HarnessProtocol, Base64BothWays) {
  // Plain lengths of 0 to 4 bytes meet every padding: one byte left over ends in two equals signs,
  // two bytes in one. The last text is given its length, because a view of the bare literal would
  // stop at the zero byte.
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"", ""}, {"f", "Zg=="}, {"fo", "Zm8="}, {"foo", "Zm9v"}, {"foob", "Zm9vYg=="}, {std::string_view("\xff\x00\x7f", 3), "/wB/"},
  };
  for (auto [plain, encoded] : cases) {
    RawBody raw = bytes_of(plain);
    EXPECT_EQ(encode_base64(raw), encoded);
    EXPECT_EQ(decode_base64(encoded), raw) << encoded;
  }
  // Lengths 3 and 5 are no multiple of four; "Zg==Zg==" goes on after its padding; "Z===" holds
  // only 6 bits, less than a byte; the last two have a character where none may stand.
  for (std::string_view bad : {"Zg=", "Zg==Zg==", "Z===", "Zm9v\n", "Zm 9", "=Zm9"}) {
    EXPECT_FALSE(decode_base64(bad).has_value()) << bad;
  }
}

TEST(HarnessProtocol, RequestsCarryArgsBytesOrNothing) {
  auto with_args = parse_request(R"({"command": "get_customer", "args": {"id": "x"}})");
  ASSERT_TRUE(with_args.has_value());
  EXPECT_EQ(std::get<CommandRequest>(*with_args).command, "get_customer");
  EXPECT_EQ(std::get<Json>(std::get<CommandRequest>(*with_args).body), parse_json(R"({"id": "x"})").value());

  auto with_bytes = parse_request(R"({"command": "app_status", "bytes": "Zm9v"})");
  ASSERT_TRUE(with_bytes.has_value());
  EXPECT_EQ(std::get<RawBody>(std::get<CommandRequest>(*with_bytes).body), bytes_of("foo"));

  auto bare = parse_request(R"({"command": "app_status"})");
  ASSERT_TRUE(bare.has_value());
  // Without "args" and "bytes" the body is an empty object, not null.
  EXPECT_EQ(std::get<Json>(std::get<CommandRequest>(*bare).body), Json::object());

  auto array_args = parse_request(R"({"command": "app_status", "args": [1]})");
  ASSERT_TRUE(array_args.has_value());
  EXPECT_TRUE(std::get<Json>(std::get<CommandRequest>(*array_args).body).is_array());

  // A dialog answer is taken as it stands; the queue judges it.
  auto dialog = parse_request(R"({"dialog": ["/tmp/a.pdf", 7]})");
  ASSERT_TRUE(dialog.has_value());
  EXPECT_EQ(std::get<DialogRequest>(*dialog).answer, parse_json(R"(["/tmp/a.pdf", 7])").value());
  EXPECT_TRUE(std::get<DialogRequest>(parse_request(R"({"dialog": null})").value()).answer.is_null());
}

TEST(HarnessProtocol, MalformedRequestsAreRefusedWithAReason) {
  // A key counts by being there, whatever its value: empty "bytes" beside "args" and a null
  // "dialog" beside "command" are both refused.
  const std::pair<std::string_view, std::string_view> cases[] = {
      {R"([1])", "a request is a JSON object"},
      {R"({"args": {}})", "the request has no \"command\" string"},
      {R"({"command": 7})", "the request has no \"command\" string"},
      {R"({"command": "x", "args": {}, "bytes": ""})", "a request carries \"args\" or \"bytes\", not both"},
      {R"({"command": "x", "bytes": 5})", "\"bytes\" must be a base64 string"},
      {R"({"command": "x", "bytes": "Zg="})", "\"bytes\": base64 length is not a multiple of 4"},
      {R"({"command": "x", "dialog": null})", "a request carries \"command\" or \"dialog\", not both"},
  };
  for (auto [line, reason] : cases) {
    auto request = parse_request(line);
    ASSERT_FALSE(request.has_value()) << line;
    EXPECT_EQ(request.error().reason, reason);
  }
  auto not_json = parse_request(R"({"command": "x",})");
  ASSERT_FALSE(not_json.has_value());
  // Only the prefix is fixed here; what follows it is left open.
  EXPECT_TRUE(not_json.error().reason.starts_with("not JSON: ")) << not_json.error().reason;
  EXPECT_EQ(invalid_request_line({"a request is a JSON object"}),
            R"({"error":"invalid harness request: a request is a JSON object"})");
}

TEST(HarnessProtocol, AnswerLines) {
  EXPECT_EQ(answer_line(JsonAnswer{R"({"a":1})"}), R"({"ok":{"a":1}})");
  EXPECT_EQ(answer_line(JsonAnswer{"null"}), R"({"ok":null})");
  // The byte 0x89 is not valid UTF-8 on its own, so it could not stand in a JSON string unencoded.
  EXPECT_EQ(answer_line(BytesAnswer{bytes_of("\x89PNG")}), R"({"bytes":"iVBORw=="})");
  EXPECT_EQ(answer_line(Rejection::text("Command x not found")), R"({"error":"Command x not found"})");
  EXPECT_EQ(answer_line(Rejection(database_unavailable_error())),
            R"({"error":{"code":"database_unavailable","fields":[],"kind":"unavailable","message":"database is not open"}})");
}

}  // namespace
}  // namespace korvanta::desktop::harness
