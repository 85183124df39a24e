// A small upright JPEG of an image: fitted into a square, flattened onto white.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "base/error.hpp"
#include "store/images/decode.hpp"

namespace korvanta::store::images {

inline constexpr int thumbnail_quality = 82;

// The sides that fit `upright` into a square of `size`, aspect kept: each side times the smaller
// of size/width and size/height (64-bit floating point), rounded half away from zero, at least 1.
// Smaller images are enlarged to fit as well.
Size thumbnail_size(Size upright, std::uint32_t size);

// Decodes the image (a JPEG at the DCT scale the box filter starts from), turns it upright,
// scales it to thumbnail_size, flattens it onto white and encodes it as 8-bit RGB JPEG at quality
// 82. Fails with "image_unreadable", or with the storage error "encode thumbnail: " and the
// encoder's text.
Result<std::string> make_thumbnail(std::string_view image_bytes, std::uint32_t size);

}  // namespace korvanta::store::images
