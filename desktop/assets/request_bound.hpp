// How large a request may be, the same for the window's scheme handler, the harness's HTTP server
// and its standard input. No command needs more than a few megabytes: the largest request the
// page can send is a draft of 500 lines of 2,000 characters (4 MB of four-byte characters, 6 MB
// were every one an escaped control), then 500 line templates or a calculation of 500 items
// (under 2 MB each); a work catalog has no count of entries, but a workshop's few hundred are some
// 100 kB, and no command takes a raw body. A request is refused past max_request_bytes before any
// of it is read as JSON, and the requests being read at once hold no more than that together:
// read into JSON, a request takes up to about thirty times its size (a 16 MiB array of empty
// objects about 450 MB), so the bound is what bounds their memory.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "desktop/assets/web_response.hpp"

namespace korvanta::desktop::assets {

inline constexpr std::size_t max_request_bytes = 16 * 1024 * 1024;

enum class RequestRefusal {
  too_large,         // "request refused: larger than 16777216 bytes"
  too_many_at_once,  // "request refused: the requests read at once would hold more than 16777216 bytes"
};

// The refusal's text, which reaches the page as the dispatcher's own refusals do: a JSON string.
std::string refusal_text(RequestRefusal refusal);

// The refusal as the window and the HTTP server answer it: 400 with the text as a JSON string.
WebResponse refusal_response(RequestRefusal refusal);

// The bytes of one request that the process holds, counted from the first byte kept until the
// request is answered (the hold goes with the answer's responder); given back when the hold ends.
class RequestHold {
 public:
  RequestHold() = default;
  RequestHold(RequestHold&& other) noexcept;
  RequestHold& operator=(RequestHold&& other) noexcept;
  RequestHold(const RequestHold&) = delete;
  RequestHold& operator=(const RequestHold&) = delete;
  ~RequestHold() { release(); }

  // Counts `bytes` more of this request, or, counting nothing, answers why they may not be kept:
  // the request would pass max_request_bytes, or the requests held at once together would.
  std::optional<RequestRefusal> take(std::size_t bytes);
  // Gives back what the hold counts: its request's body was dropped.
  void release();
  std::size_t bytes() const { return bytes_; }

 private:
  std::size_t bytes_ = 0;
};

// What every hold of the process counts together.
std::size_t bytes_held_by_requests();

}  // namespace korvanta::desktop::assets
