/*
 * Turns decoded pixels upright and removes alpha. apply_orientation takes the image by value:
 * orientations that keep the sides are handled by swapping pixels or rows inside that buffer, the
 * side-swapping ones by copying into a second buffer. orientation_transform expresses the same
 * turns as matrices and touches no pixels, so the two must stay in agreement.
 */
#include "store/images/image.hpp"

#include <algorithm>
#include <cstring>
#include <utility>

namespace korvanta::store::images {

namespace {

void swap_pixels(std::uint8_t* a, std::uint8_t* b, std::size_t channels) {
  for (std::size_t c = 0; c < channels; ++c) std::swap(a[c], b[c]);
}

void mirror_rows(Image& image) {
  const std::size_t ch = image.channels();
  for (std::uint32_t y = 0; y < image.height; ++y) {
    std::uint8_t* row = image.pixels.data() + y * image.stride();
    // Stopping at half the width swaps each pair once; with width 5, columns 0 and 1 trade with 4
    // and 3, and column 2 stays.
    for (std::uint32_t x = 0; x < image.width / 2; ++x) swap_pixels(row + x * ch, row + (image.width - 1 - x) * ch, ch);
  }
}

void flip_rows(Image& image) {
  const std::size_t stride = image.stride();
  for (std::uint32_t y = 0; y < image.height / 2; ++y) {
    std::swap_ranges(image.pixels.begin() + y * stride, image.pixels.begin() + (y + 1) * stride,
                     image.pixels.begin() + (image.height - 1 - y) * stride);
  }
}

}  // namespace

Image apply_orientation(Image image, Orientation orientation) {
  switch (orientation) {
    case Orientation::upright:
      return image;
    case Orientation::mirrored:
      mirror_rows(image);
      return image;
    case Orientation::rotated_180:
      // Left-right and top-bottom mirroring together make a half turn, in either order.
      mirror_rows(image);
      flip_rows(image);
      return image;
    case Orientation::flipped:
      flip_rows(image);
      return image;
    default:
      break;
  }
  // 5 to 8 swap the sides: each stored pixel (sx, sy) of a w x h image lands at (dx, dy) of the
  // h x w result, where
  //   5: (sy, sx)   6: (h-1-sy, sx)   7: (h-1-sy, w-1-sx)   8: (sy, w-1-sx).
  const std::uint32_t w = image.width;
  const std::uint32_t h = image.height;
  const std::size_t ch = image.channels();
  Image out{h, w, image.layout, std::vector<std::uint8_t>(image.pixels.size())};
  // For a 3 x 2 image and rotated_90, h is 2, so stored pixel (0, 0) goes to (1, 0), the top right
  // of the 2 x 3 result, and (0, 1) goes to (0, 0).
  const bool reverse_x = orientation == Orientation::rotated_90 || orientation == Orientation::transversed;
  const bool reverse_y = orientation == Orientation::transversed || orientation == Orientation::rotated_270;
  const std::size_t out_stride = out.stride();
  for (std::uint32_t sy = 0; sy < h; ++sy) {
    const std::uint8_t* src = image.pixels.data() + sy * image.stride();
    const std::uint32_t dx = reverse_x ? h - 1 - sy : sy;
    for (std::uint32_t sx = 0; sx < w; ++sx) {
      const std::uint32_t dy = reverse_y ? w - 1 - sx : sx;
      std::memcpy(out.pixels.data() + dy * out_stride + dx * ch, src + sx * ch, ch);
    }
  }
  return out;
}

// Coordinates are edges, not pixel indexes, so w and h appear without the 1 that apply_orientation
// subtracts. With rotated_90 and h = 2, (0, 0) maps to (2, 0) and (0, 2) to (0, 0).
Affine orientation_transform(Orientation orientation, std::uint32_t stored_width, std::uint32_t stored_height) {
  const double w = stored_width;
  const double h = stored_height;
  switch (orientation) {
    case Orientation::mirrored: return {-1, 0, 0, 1, w, 0};
    case Orientation::rotated_180: return {-1, 0, 0, -1, w, h};
    case Orientation::flipped: return {1, 0, 0, -1, 0, h};
    case Orientation::transposed: return {0, 1, 1, 0, 0, 0};
    case Orientation::rotated_90: return {0, 1, -1, 0, h, 0};
    case Orientation::transversed: return {0, -1, -1, 0, h, w};
    case Orientation::rotated_270: return {0, -1, 1, 0, 0, w};
    case Orientation::upright: break;
  }
  return {1, 0, 0, 1, 0, 0};
}

Image flatten_onto_white(Image image) {
  if (image.layout == PixelLayout::rgb) return image;
  const std::size_t count = std::size_t{image.width} * image.height;
  std::vector<std::uint8_t> rgb(count * 3);
  const std::uint8_t* src = image.pixels.data();
  for (std::size_t i = 0; i < count; ++i, src += 4) {
    const unsigned a = src[3];
    // Sample 100 at alpha 128 gives (12800 + 32385) / 255 = 177. Alpha 255 keeps the sample and
    // alpha 0 gives 255; the quotient cannot exceed 255, so the cast loses nothing.
    for (std::size_t c = 0; c < 3; ++c) rgb[i * 3 + c] = static_cast<std::uint8_t>((src[c] * a + 255 * (255 - a)) / 255);
  }
  return Image{image.width, image.height, PixelLayout::rgb, std::move(rgb)};
}

}  // namespace korvanta::store::images
