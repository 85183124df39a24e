// The font files, assembled into read-only data. The listed hashes name the cache files and let a
// test prove the embedded bytes are the published ones.
#include "base/embedded_file.hpp"
#include "documents/fonts.hpp"

KORVANTA_EMBED_FILE(korvanta_font_regular, KORVANTA_FONT_DIR "/SourceSans3-Regular.ttf")
KORVANTA_EMBED_FILE(korvanta_font_semibold, KORVANTA_FONT_DIR "/SourceSans3-Semibold.ttf")
KORVANTA_EMBED_FILE(korvanta_font_bold, KORVANTA_FONT_DIR "/SourceSans3-Bold.ttf")
KORVANTA_EMBED_FILE(korvanta_font_italic, KORVANTA_FONT_DIR "/SourceSans3-It.ttf")

namespace korvanta::documents {

std::span<const EmbeddedFont> embedded_fonts() {
  static const EmbeddedFont fonts[] = {
      {"SourceSans3-Regular.ttf", "4644c81b86ec9caaa76b634889968ed3c4f4f52f054855933acc7c2b21e53b0f",
       embedded_bytes(korvanta_font_regular_begin, korvanta_font_regular_end)},
      {"SourceSans3-Semibold.ttf", "a3f4f8dcf343a8f24dc61951de93f3ba1558b15cd250ba24af8a40e957081b7d",
       embedded_bytes(korvanta_font_semibold_begin, korvanta_font_semibold_end)},
      {"SourceSans3-Bold.ttf", "9214b9d95e4231c609802815c2646c98174e2102d0d37f88978a7f8e71006e6a",
       embedded_bytes(korvanta_font_bold_begin, korvanta_font_bold_end)},
      {"SourceSans3-It.ttf", "192afd78f0f54a3c69eaf02d43f4d9a821e9d6110e41d3d25d61a7385cd580e4",
       embedded_bytes(korvanta_font_italic_begin, korvanta_font_italic_end)},
  };
  return fonts;
}

}  // namespace korvanta::documents
