// Base64 (RFC 4648, with padding, no line breaks) over bytes.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace korvanta {

std::string encode_base64(std::span<const std::uint8_t> bytes);
std::string encode_base64(std::string_view bytes);

}  // namespace korvanta
