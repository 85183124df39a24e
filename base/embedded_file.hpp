// A file assembled into the program's read-only data at build time: nothing is read from disk at
// run time. The compiler never sees the file itself, so the target that embeds one lists it in
// the source's OBJECT_DEPENDS, or a changed file would not rebuild it.
#pragma once

#include <cstddef>
#include <span>

// Defines SYMBOL_begin and SYMBOL_end around the bytes of the file at PATH, a string literal
// (usually a folder given by the build, "/" and the name). At namespace scope, once per file.
#define KORVANTA_EMBED_FILE(symbol, path)                  \
  __asm__(".section .rodata\n"                             \
          ".balign 16\n"                                   \
          ".globl " #symbol "_begin\n" #symbol "_begin:\n" \
          ".incbin \"" path "\"\n"                         \
          ".globl " #symbol "_end\n" #symbol "_end:\n"     \
          ".previous\n");                                  \
  extern "C" const unsigned char symbol##_begin[];         \
  extern "C" const unsigned char symbol##_end[];

namespace korvanta {

// The bytes between the two symbols of an embedded file.
inline std::span<const unsigned char> embedded_bytes(const unsigned char* begin, const unsigned char* end) {
  return {begin, static_cast<std::size_t>(end - begin)};
}

}  // namespace korvanta
