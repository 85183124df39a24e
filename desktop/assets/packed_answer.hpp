// A long JSON result packed for the page that asks for it, the same in the window and the
// harness's HTTP mode. WebKit hands a scheme's answer to the web process in pieces of 8 KiB, each
// with a cost of its own there (a message, and a mapping of shared memory made and undone): a
// list of many thousand records took the web process well over a second to receive. Packed, the
// answer is a tenth of its size; the page unpacks it (transport.ts) to the answer, byte for byte.
// Chromium, over the harness's loopback, has such a list in the page sooner packed as well.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include <gio/gio.h>

#include "desktop/assets/web_response.hpp"

namespace korvanta::desktop::assets {

// The request's header that says the page unpacks gzip, and the answer's that says it is packed.
inline constexpr std::string_view accept_packed_header = "X-Korvanta-Accept-Encoding";
inline constexpr std::string_view packed_header = "X-Korvanta-Content-Encoding";
// Shorter answers take a few pieces at most, and go as they are.
inline constexpr std::size_t pack_from_bytes = 64 * 1024;

// One gzip stream packed a piece at a time: each piece but the last is flushed, so that what was
// packed so far unpacks whole on the other side before the rest comes.
class GzipStream {
 public:
  GzipStream();
  GzipStream(const GzipStream&) = delete;
  GzipStream& operator=(const GzipStream&) = delete;
  ~GzipStream();

  // The packed bytes of `text`; after the `last` one the stream is finished. None when zlib fails.
  std::optional<std::string> pack(std::string_view text, bool last);

 private:
  GConverter* compressor_;
};

// Whether the value of accept_packed_header (a list of names) names gzip.
bool accepts_packed(std::string_view value);

// Packs a 200 JSON answer from pack_from_bytes on as gzip and says so in packed_header; any other
// answer, or one that cannot be packed, stays as it is.
void pack_answer(WebResponse& response);

}  // namespace korvanta::desktop::assets
