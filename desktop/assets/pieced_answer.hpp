// A long list's answer sent as it is written, the same in the window and the harness's HTTP mode.
// A page that says it takes pieces (accept_pieces_header) gets a long list's text in pieces while
// the rows are still being read (list_text.hpp), so that it can draw its first screen from the
// first piece: a 200 JSON answer marked with pieces_header, packed as one gzip stream flushed after
// each piece when the page also takes packed answers. The pieces joined are the answer, byte for
// byte. Should the command fail after the first piece went out, the text just ends where it stands,
// a JSON text cut short that never reads as an answer: the page then asks once more without taking
// pieces, and is told the failure (transport.ts). The lists are reads, so asking again is safe.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "base/list_text.hpp"
#include "desktop/assets/packed_answer.hpp"
#include "desktop/assets/web_response.hpp"

namespace korvanta::desktop::assets {

inline constexpr std::string_view accept_pieces_header = "X-Korvanta-Accept-Pieces";
inline constexpr std::string_view pieces_header = "X-Korvanta-Pieces";

// Whether the value of accept_pieces_header says yes.
bool accepts_pieces(std::string_view value);

// Where the pieces go: the transport's own way of sending a body as it comes. Called in order, from
// the command's thread.
class PieceOutput {
 public:
  virtual ~PieceOutput() = default;
  // The head of the answer (status, media type and headers) with its first bytes.
  virtual void begin(WebResponse head) = 0;
  virtual void write(std::string bytes) = 0;
  // No more bytes follow.
  virtual void end() = 0;
};

class PiecedAnswer final : public AnswerPieces {
 public:
  PiecedAnswer(bool packed, std::unique_ptr<PieceOutput> output) : packed_(packed), output_(std::move(output)) {}

  void take(std::string&& piece) override;

  // The command's answer as its response. Before any piece went out: the whole response (packed
  // when the page takes it so), for the transport to send as it sends every other. After: the rest
  // of the text (or its end, when the response is a failure) goes out here, and none is answered.
  std::optional<WebResponse> finish(WebResponse response);

 private:
  void send(std::string_view text, bool last);

  bool packed_;
  std::unique_ptr<PieceOutput> output_;
  std::optional<GzipStream> gzip_;
  bool begun_ = false;
};

}  // namespace korvanta::desktop::assets
