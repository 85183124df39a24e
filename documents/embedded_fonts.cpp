// The font files, assembled into read-only data. The listed hashes name the cache files and let a
// test prove the embedded bytes are the published ones.
#include <cstddef>

#include "documents/fonts.hpp"

#define KORVANTA_EMBED_FONT(symbol, file)                                  \
  __asm__(".section .rodata\n"                                             \
          ".balign 16\n"                                                   \
          ".globl " #symbol "_begin\n" #symbol "_begin:\n"                 \
          ".incbin \"" KORVANTA_FONT_DIR "/" file "\"\n"                   \
          ".globl " #symbol "_end\n" #symbol "_end:\n"                     \
          ".previous\n");                                                  \
  extern "C" const unsigned char symbol##_begin[];                         \
  extern "C" const unsigned char symbol##_end[];

KORVANTA_EMBED_FONT(korvanta_font_regular, "SourceSans3-Regular.ttf")
KORVANTA_EMBED_FONT(korvanta_font_semibold, "SourceSans3-Semibold.ttf")
KORVANTA_EMBED_FONT(korvanta_font_bold, "SourceSans3-Bold.ttf")
KORVANTA_EMBED_FONT(korvanta_font_italic, "SourceSans3-It.ttf")

namespace korvanta::documents {

namespace {

std::span<const unsigned char> between(const unsigned char* begin, const unsigned char* end) {
  return {begin, static_cast<std::size_t>(end - begin)};
}

}  // namespace

std::span<const EmbeddedFont> embedded_fonts() {
  static const EmbeddedFont fonts[] = {
      {"SourceSans3-Regular.ttf", "4644c81b86ec9caaa76b634889968ed3c4f4f52f054855933acc7c2b21e53b0f",
       between(korvanta_font_regular_begin, korvanta_font_regular_end)},
      {"SourceSans3-Semibold.ttf", "a3f4f8dcf343a8f24dc61951de93f3ba1558b15cd250ba24af8a40e957081b7d",
       between(korvanta_font_semibold_begin, korvanta_font_semibold_end)},
      {"SourceSans3-Bold.ttf", "9214b9d95e4231c609802815c2646c98174e2102d0d37f88978a7f8e71006e6a",
       between(korvanta_font_bold_begin, korvanta_font_bold_end)},
      {"SourceSans3-It.ttf", "192afd78f0f54a3c69eaf02d43f4d9a821e9d6110e41d3d25d61a7385cd580e4",
       between(korvanta_font_italic_begin, korvanta_font_italic_end)},
  };
  return fonts;
}

}  // namespace korvanta::documents
