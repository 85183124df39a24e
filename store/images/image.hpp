// Decoded pixels and the EXIF orientation that turns them upright.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace korvanta::store::images {

// 8-bit samples, rows from the top, no padding between rows. Alpha is straight, not premultiplied.
enum class PixelLayout : std::uint8_t { rgb = 3, rgba = 4 };

struct Image {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  PixelLayout layout = PixelLayout::rgb;
  std::vector<std::uint8_t> pixels;

  std::size_t channels() const { return static_cast<std::size_t>(layout); }
  std::size_t stride() const { return width * channels(); }
};

// The EXIF orientation tag, 1 to 8: how the stored pixels must be turned to stand upright.
//   1 upright          2 mirrored left-right   3 turned half round     4 mirrored top-bottom
//   5 transposed       6 turned a quarter clockwise to stand upright
//   7 transversed      8 turned a quarter counter-clockwise to stand upright
// Anything missing or out of range counts as upright.
enum class Orientation : std::uint8_t {
  upright = 1,
  mirrored = 2,
  rotated_180 = 3,
  flipped = 4,
  transposed = 5,
  rotated_90 = 6,
  transversed = 7,
  rotated_270 = 8,
};

// True for 5 to 8, which swap width and height.
constexpr bool swaps_sides(Orientation o) { return static_cast<int>(o) >= 5; }

// The stored pixels turned upright: a new image for 5 to 8, the same buffer turned in place for
// the others.
Image apply_orientation(Image image, Orientation orientation);

// The affine map from stored pixel coordinates (continuous, the stored image spanning 0..width,
// 0..height) to upright ones, in cairo's matrix order: x' = xx·x + xy·y + x0, y' = yx·x + yy·y + y0.
// For a renderer that draws the stored image (or embeds the JPEG stream as it is) and lets the
// page turn it.
struct Affine {
  double xx, yx, xy, yy, x0, y0;
  friend bool operator==(const Affine&, const Affine&) = default;
};
Affine orientation_transform(Orientation orientation, std::uint32_t stored_width, std::uint32_t stored_height);

// RGB: returned as it is. RGBA: every channel c with alpha a becomes (c·a + 255·(255 − a)) / 255,
// the remainder dropped, and the alpha is gone; transparent pixels turn white.
Image flatten_onto_white(Image image);

}  // namespace korvanta::store::images
