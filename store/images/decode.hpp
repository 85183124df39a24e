// Decoding JPEG, PNG and WebP with the program's limits. Every failure (an unknown format, an image
// over a limit, an animated WebP, broken data) is the rule "image_unreadable".
//
// The limits are checked on the stored sides before any pixel buffer is allocated, and they hold
// whatever scale a caller asks for: an image either decodes within them or not at all.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "base/error.hpp"
#include "store/images/image.hpp"
#include "store/images/media_type.hpp"

namespace korvanta::store::images {

inline constexpr std::uint32_t max_image_side = 16'000;
// What the decoded pixels of one image may take: width x height x channels.
inline constexpr std::size_t max_decode_bytes = 805'306'368;  // 768 MiB

struct Size {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  friend bool operator==(const Size&, const Size&) = default;
};

struct ImageHeader {
  MediaType type = MediaType::jpeg;
  Size stored;  // before the orientation is applied
  Orientation orientation = Orientation::upright;
  PixelLayout layout = PixelLayout::rgb;  // of the decoded pixels

  Size upright() const { return swaps_sides(orientation) ? Size{stored.height, stored.width} : stored; }
};

// The format by content, the sides, the orientation and the pixel layout, checked against the
// limits without decoding the pixels.
Result<ImageHeader> read_image_header(std::string_view bytes);

struct DecodeOptions {
  // Off: the pixels as stored (a renderer that embeds a JPEG stream turns them itself).
  bool upright = true;
  // Upright sides the caller will scale down to. A JPEG is then decoded at the smallest DCT scale
  // of 1/2, 1/4 and 1/8 that keeps both sides at least these; other formats at full size.
  std::optional<Size> at_least;
};

Result<Image> decode_image(std::string_view bytes, const DecodeOptions& options = {});

// The upright image no larger than `box`: an image that fits is decoded as decode_image does, a
// larger one is scaled down with the box filter to fit_within(upright sides, box) as it is read: a
// JPEG from the DCT scale that keeps that size, a PNG row by row (every pass of an interlaced
// one), a WebP by libwebp's own area-averaging scaler. The full-size pixels of a large image never
// exist at once; the limits above still hold on its stored sides.
Result<Image> decode_image_within(std::string_view bytes, Size box);

// The denominator (1, 2, 4 or 8) of the DCT scale described at `DecodeOptions::at_least`, for a
// JPEG of these stored sides and a target in the same orientation. libjpeg rounds each scaled side up.
unsigned jpeg_scale_denominator(Size stored, Size at_least);

}  // namespace korvanta::store::images
