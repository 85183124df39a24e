// Area-averaging ("box") resampling: every output pixel is the mean of the source area it covers,
// source pixels cut by the area's edge counting by the share they lie inside. Enlarging uses the
// same rule, so it keeps hard edges between source pixels apart from a one-pixel blend.
#pragma once

#include <cstdint>
#include <vector>

#include "store/images/decode.hpp"
#include "store/images/image.hpp"

namespace korvanta::store::images {

// The box filter fed one source row at a time, so a decoder can scale an image as it reads it and
// never hold more than one row of the source. What it keeps is the size of the target.
//
// A pixel's weight is the product of its row's and its column's share in the output pixel, so the
// rows may come in any order (the passes of an interlaced PNG bring every pixel once, but not row
// by row); fed all rows from the top down, the result is the same to the bit as scale_box.
class BoxScaler {
 public:
  // Both target sides at least 1.
  BoxScaler(Size source, Size target, PixelLayout layout);

  // Source row `y`, `pixels` pointing at the row's pixel 0 with the pixels at first, first + step,
  // first + 2·step … < source width present (step 1 and first 0: the whole row).
  void add_row(std::uint32_t y, const std::uint8_t* pixels, std::uint32_t first = 0, std::uint32_t step = 1);

  // The output, once every source pixel has been added.
  Image finish() const;

 private:
  struct Span {
    std::uint32_t first = 0;
    std::vector<float> weights;  // of the source pixels first, first + 1, …; summing to 1
  };
  static std::vector<Span> spans(std::uint32_t source, std::uint32_t target);

  Size source_;
  Size target_;
  PixelLayout layout_;
  std::vector<Span> columns_;
  std::vector<Span> rows_;
  std::vector<std::uint32_t> first_row_of_;  // per source row, the first output row it counts in
  std::vector<float> across_;                // one source row at the target width
  std::vector<float> sums_;                  // the output, before rounding
};

// Both sides at least 1. The layout is kept; channels are averaged each on its own.
Image scale_box(const Image& source, Size target);

// The sides that fit `sides` into `box`, aspect kept: each side times the smaller of the two
// ratios box/sides (64-bit floating point), rounded half away from zero, at least 1. A smaller
// image is enlarged to fit as well.
Size fit_within(Size sides, Size box);

}  // namespace korvanta::store::images
