/*
 * Sends a command's text to a PieceOutput as it arrives. The first piece opens a 200 answer and
 * later ones are written after it. finish then sends the remaining text and ends the output, or
 * hands the whole response back when nothing had gone out.
 */
#include "desktop/assets/pieced_answer.hpp"

#include <libsoup/soup.h>

#include <utility>

namespace korvanta::desktop::assets {

bool accepts_pieces(std::string_view value) {
  return soup_header_contains(std::string(value).c_str(), "yes");
}

void PiecedAnswer::take(std::string&& piece) { send(piece, false); }

std::optional<WebResponse> PiecedAnswer::finish(WebResponse response) {
  if (!begun_) {
    if (packed_) pack_answer(response);
    return response;
  }
  // A failure's body is left out, but the call still passes last, so that the packer learns the
  // stream is over.
  send(response.status == 200 ? std::string_view(response.body) : std::string_view(), true);
  output_->end();
  return std::nullopt;
}

void PiecedAnswer::send(std::string_view text, bool last) {
  std::string bytes;
  if (packed_) {
    if (!gzip_) gzip_.emplace();
    // Should zlib fail, the text ends here: cut short, as on any failure.
    auto packed = gzip_->pack(text, last);
    if (packed) bytes = std::move(*packed);
  } else {
    bytes.assign(text);
  }
  if (begun_) {
    if (!bytes.empty()) output_->write(std::move(bytes));
    return;
  }
  begun_ = true;
  WebResponse head = ipc_answer(200, "application/json", std::move(bytes));
  head.headers.emplace_back(pieces_header, "yes");
  if (packed_) head.headers.emplace_back(packed_header, "gzip");
  output_->begin(std::move(head));
}

}  // namespace korvanta::desktop::assets
