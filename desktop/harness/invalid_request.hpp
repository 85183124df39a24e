// Why a line on standard input, or the body of POST /harness/dialog, is no request the harness
// serves: the test wrote it wrong. Answered, never logged, as {"error": "invalid harness request:
// {reason}"} (protocol.hpp); the harness goes on with the next request.
#pragma once

#include <string>

namespace korvanta::desktop::harness {

struct InvalidRequest {
  std::string reason;
  friend bool operator==(const InvalidRequest&, const InvalidRequest&) = default;
};

}  // namespace korvanta::desktop::harness
