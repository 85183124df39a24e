#include "base/base64.hpp"

#include <openssl/evp.h>

#include <algorithm>

namespace korvanta {

std::string encode_base64(std::span<const std::uint8_t> bytes) {
  // EVP_EncodeBlock counts in int: whole groups of three bytes at a time keep any size in range.
  constexpr std::size_t chunk = 3 * 16384;
  std::string text(4 * ((bytes.size() + 2) / 3), '\0');
  auto* out = reinterpret_cast<unsigned char*>(text.data());
  for (std::size_t at = 0; at < bytes.size(); at += chunk) {
    const std::size_t n = std::min(chunk, bytes.size() - at);
    out += EVP_EncodeBlock(out, bytes.data() + at, static_cast<int>(n));
  }
  return text;
}

std::string encode_base64(std::string_view bytes) {
  return encode_base64(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
}

}  // namespace korvanta
