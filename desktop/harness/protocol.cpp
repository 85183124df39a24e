/*
 * Turns request text into a CommandRequest, a DialogRequest or an InvalidRequest, and answers into
 * JSON objects. parse_request() goes through read_json() and, for binary bodies, decode_base64();
 * the first rule a request breaks ends the parse, and its reason is what invalid_request_line()
 * formats. The answer side pastes in text that is JSON already and encodes bytes as base64. The
 * functions keep no state between calls.
 */
#include "desktop/harness/protocol.hpp"

#include <openssl/evp.h>

#include <fmt/format.h>

#include "base/error.hpp"

namespace korvanta::desktop::harness {

namespace {

bool is_base64_char(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/';
}

}  // namespace

std::string encode_base64(const RawBody& bytes) {
  // Three bytes, or a started group of three, make four characters: 4 bytes give 4 * (6 / 3) = 8.
  // EVP_EncodeBlock also writes a closing NUL, which lands on the string's own terminator.
  std::string text(4 * ((bytes.size() + 2) / 3), '\0');
  int written = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(text.data()), bytes.data(), static_cast<int>(bytes.size()));
  text.resize(static_cast<std::size_t>(written));
  return text;
}

Expected<RawBody, InvalidRequest> decode_base64(std::string_view text) {
  // EVP_DecodeBlock accepts white space and ignores what it does not know; the protocol is strict.
  if (text.size() % 4 != 0) return std::unexpected(InvalidRequest{"base64 length is not a multiple of 4"});
  std::size_t padding = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    // '=' passes only as the last character or as the last two: "QQ==" counts 2, while "Q==="
    // fails at 1 and "QQ=A" at 2.
    if (c == '=' && i + 2 >= text.size() && (i + 1 == text.size() || text[i + 1] == '=')) {
      ++padding;
    } else if (!is_base64_char(c) || padding > 0) {
      return std::unexpected(InvalidRequest{fmt::format("invalid base64 character at {}", i)});
    }
  }
  RawBody bytes(text.size() / 4 * 3);
  int decoded = EVP_DecodeBlock(bytes.data(), reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()));
  if (decoded < 0) return std::unexpected(InvalidRequest{"invalid base64"});
  // EVP_DecodeBlock counts three bytes for four characters, padding included: "QQ==" decodes to 3,
  // and less 2 leaves the 1 real byte.
  bytes.resize(static_cast<std::size_t>(decoded) - padding);
  return bytes;
}

Expected<Json, InvalidRequest> read_json(std::string_view text) {
  auto value = parse_json(text);
  if (!value) {
    const auto* reason = value.error().get_if<CoreError::Serialization>();
    return std::unexpected(InvalidRequest{fmt::format("not JSON: {}", reason ? reason->text : value.error().message())});
  }
  return std::move(*value);
}

Expected<Request, InvalidRequest> parse_request(std::string_view line) {
  auto value = TRY(read_json(line));
  if (!value.is_object()) return std::unexpected(InvalidRequest{"a request is a JSON object"});
  auto command = value.find("command");
  // Presence decides, not the value: {"dialog": null} is a dialog request too.
  if (auto dialog = value.find("dialog"); dialog != value.end()) {
    if (command != value.end()) {
      return std::unexpected(InvalidRequest{"a request carries \"command\" or \"dialog\", not both"});
    }
    return DialogRequest{*dialog};
  }
  if (command == value.end() || !command->is_string()) {
    return std::unexpected(InvalidRequest{"the request has no \"command\" string"});
  }
  // The empty object stands unless "args" or "bytes" replaces it; an explicit "args": null is kept
  // as null.
  CommandRequest request{command->get<std::string>(), Json::object()};
  auto args = value.find("args");
  auto bytes = value.find("bytes");
  if (args != value.end() && bytes != value.end()) {
    return std::unexpected(InvalidRequest{"a request carries \"args\" or \"bytes\", not both"});
  }
  // Moved, not copied: a large request would otherwise be held twice.
  if (args != value.end()) request.body = std::move(*args);
  if (bytes != value.end()) {
    if (!bytes->is_string()) return std::unexpected(InvalidRequest{"\"bytes\" must be a base64 string"});
    auto raw = decode_base64(bytes->get<std::string>());
    if (!raw) return std::unexpected(InvalidRequest{fmt::format("\"bytes\": {}", raw.error().reason)});
    request.body = std::move(*raw);
  }
  return request;
}

// The JSON texts go in unescaped, so they must be valid JSON without line feeds to keep the answer
// on one line.
std::string answer_line(const Answer& answer) {
  struct Line {
    std::string operator()(const JsonAnswer& result) const { return fmt::format("{{\"ok\":{}}}", result.text); }
    std::string operator()(const BytesAnswer& result) const {
      return fmt::format("{{\"bytes\":\"{}\"}}", encode_base64(result.bytes));
    }
    std::string operator()(const Rejection& rejection) const { return fmt::format("{{\"error\":{}}}", rejection.json); }
  };
  return std::visit(Line{}, answer);
}

std::string invalid_request_line(const InvalidRequest& invalid) {
  // The reason is escaped as a JSON string because it may itself hold quotation marks, as in: the
  // request has no "command" string.
  return fmt::format("{{\"error\":{}}}", json_string_text(fmt::format("invalid harness request: {}", invalid.reason)));
}

std::string dialog_answer_line(const Expected<void, InvalidRequest>& queued) {
  return queued ? answer_line(JsonAnswer{"null"}) : invalid_request_line(queued.error());
}

}  // namespace korvanta::desktop::harness
