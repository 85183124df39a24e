// The harness's line protocol. A request is one JSON object per line,
//   {"command": NAME, "args": VALUE}   or   {"command": NAME, "bytes": BASE64}
// (no "args" and no "bytes" sends an empty object), or {"dialog": ANSWER}, which queues the answer
// to the next file dialog (see dialog_queue.hpp); an answer is one line,
//   {"ok": RESULT}, {"bytes": BASE64} or {"error": REJECTION}.
#pragma once

#include <string>
#include <string_view>
#include <variant>

#include "base/expected.hpp"
#include "desktop/dispatcher.hpp"
#include "desktop/harness/invalid_request.hpp"

namespace korvanta::desktop::harness {

struct CommandRequest {
  std::string command;
  Body body;
};
struct DialogRequest {
  Json answer;  // as given; the queue checks it
};
using Request = std::variant<CommandRequest, DialogRequest>;

Expected<Request, InvalidRequest> parse_request(std::string_view line);

// The answer's line, without its line feed.
std::string answer_line(const Answer& answer);

// The line for a request that could not be read: {"error": "invalid harness request: {reason}"}.
std::string invalid_request_line(const InvalidRequest& invalid);

// The line that answers a dialog request: {"ok":null} once queued, else the queue's refusal.
std::string dialog_answer_line(const Expected<void, InvalidRequest>& queued);

// JSON text as the protocol reads it; the reason starts "not JSON: ".
Expected<Json, InvalidRequest> read_json(std::string_view text);

std::string encode_base64(const RawBody& bytes);
Expected<RawBody, InvalidRequest> decode_base64(std::string_view text);

}  // namespace korvanta::desktop::harness
