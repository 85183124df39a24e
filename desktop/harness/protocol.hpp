// The harness's line protocol. A request is one JSON object per line,
//   {"command": NAME, "args": VALUE}   or   {"command": NAME, "bytes": BASE64}
// (no "args" and no "bytes" sends an empty object); an answer is one line,
//   {"ok": RESULT}, {"bytes": BASE64} or {"error": REJECTION}.
#pragma once

#include <expected>
#include <string>
#include <string_view>

#include "desktop/dispatcher.hpp"

namespace korvanta::desktop::harness {

struct Request {
  std::string command;
  Body body;
};

// The reason is a plain text, answered as {"error": "invalid harness request: ..."}.
std::expected<Request, std::string> parse_request(std::string_view line);

// The answer's line, without its line feed.
std::string answer_line(const Answer& answer);

// The line for a request that could not be read.
std::string invalid_request_line(std::string_view reason);

std::string encode_base64(const RawBody& bytes);
std::expected<RawBody, std::string> decode_base64(std::string_view text);

}  // namespace korvanta::desktop::harness
