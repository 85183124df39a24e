/*
 * Compresses text to gzip through GLib's zlib converter. pack_answer packs a whole answer with a
 * stream of its own that it finishes at once, while a GzipStream kept by its owner carries its
 * state from piece to piece. Both end in pack_text, which feeds the converter and grows the output
 * until the whole piece is through.
 */
#include "desktop/assets/packed_answer.hpp"

#include <gio/gio.h>
#include <libsoup/soup.h>

#include <optional>
#include <string>

namespace korvanta::desktop::assets {
namespace {

// Packed at zlib's fastest level: the page waits for the answer, and the packing's time matters
// more than the last tenth of its size.
std::optional<std::string> pack_text(GConverter* compressor, std::string_view text, GConverterFlags flags,
                                     GConverterResult done) {
  // A first guess that may prove too small: 65536 bytes of text start with 20480 of room.
  std::string packed(text.size() / 4 + 4096, '\0');
  std::size_t taken = 0;
  std::size_t written = 0;
  for (;;) {
    // Keeps at least 4096 bytes free for each step: with 17000 of 20480 written, 3480 are left and
    // the buffer doubles to 40960.
    if (packed.size() - written < 4096) packed.resize(packed.size() * 2);
    gsize read_now = 0;
    gsize written_now = 0;
    GError* error = nullptr;
    const GConverterResult step =
        g_converter_convert(compressor, text.data() + taken, text.size() - taken, packed.data() + written,
                            packed.size() - written, flags, &read_now, &written_now, &error);
    taken += read_now;
    written += written_now;
    // Until the flush or finish is reported and all input is taken, the loop goes on from the two
    // offsets.
    if (step == done && taken == text.size()) {
      packed.resize(written);
      return packed;
    }
    if (step == G_CONVERTER_ERROR) {
      const bool no_room = g_error_matches(error, G_IO_ERROR, G_IO_ERROR_NO_SPACE);
      g_clear_error(&error);
      // Lack of room is no failure: the buffer doubles and the same input is offered again.
      if (!no_room) return std::nullopt;
      packed.resize(packed.size() * 2);
    }
  }
}

std::optional<std::string> gzip(std::string_view text) {
  GzipStream stream;
  return stream.pack(text, true);
}

}  // namespace

GzipStream::GzipStream() : compressor_(G_CONVERTER(g_zlib_compressor_new(G_ZLIB_COMPRESSOR_FORMAT_GZIP, 1))) {}

// Gives up the one reference the constructor received; a copy would release it twice, hence no
// copying.
GzipStream::~GzipStream() { g_object_unref(compressor_); }

std::optional<std::string> GzipStream::pack(std::string_view text, bool last) {
  return last ? pack_text(compressor_, text, G_CONVERTER_INPUT_AT_END, G_CONVERTER_FINISHED)
              : pack_text(compressor_, text, G_CONVERTER_FLUSH, G_CONVERTER_FLUSHED);
}

bool accepts_packed(std::string_view value) {
  // The C function needs a terminated string, which a view does not promise.
  return soup_header_contains(std::string(value).c_str(), "gzip");
}

void pack_answer(WebResponse& response) {
  if (response.status != 200 || response.media_type != "application/json" || response.body.size() < pack_from_bytes) {
    return;
  }
  auto packed = gzip(response.body);
  // The body is still untouched here, and the header is added only beside a packed body, so the
  // page never unpacks plain JSON.
  if (!packed) return;
  response.body = std::move(*packed);
  response.headers.emplace_back(packed_header, "gzip");
}

}  // namespace korvanta::desktop::assets
