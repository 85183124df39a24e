// The per-format halves of decode.cpp; not for use outside the image module.
#pragma once

#include <string_view>

#include "base/error.hpp"
#include "store/images/decode.hpp"

namespace korvanta::store::images::detail {

CoreError unreadable();
// The side and memory limits of decode.hpp.
Result<void> check_limits(Size stored, PixelLayout layout);

// Sides and layout only; the orientation is the caller's.
Result<ImageHeader> jpeg_header(std::string_view bytes);
Result<ImageHeader> png_header(std::string_view bytes);
Result<ImageHeader> webp_header(std::string_view bytes);

// The stored pixels, limits checked first. `denominator` is a JPEG's DCT scale (1, 2, 4, 8).
Result<Image> decode_jpeg(std::string_view bytes, unsigned denominator);
Result<Image> decode_png(std::string_view bytes);
Result<Image> decode_webp(std::string_view bytes);
// The stored pixels scaled to `target` (stored sides) while they are decoded.
Result<Image> decode_png_scaled(std::string_view bytes, Size target);
Result<Image> decode_webp_scaled(std::string_view bytes, Size target);

}  // namespace korvanta::store::images::detail
