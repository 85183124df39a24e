/*
 * Resamples images by averaging areas, first across and then down. The constructor works out which
 * source columns and rows feed each output pixel and with what weights; add_row then brings one
 * row to the target width in across_ and adds it, weighted, to the output rows it touches in
 * sums_; finish rounds those sums to bytes. Because sums_ only accumulates, a pixel added twice
 * counts twice. scale_box feeds a whole image through the same path.
 */
#include "store/images/scale.hpp"

#include <algorithm>
#include <cmath>

namespace korvanta::store::images {

// For 5 source pixels and 2 outputs the step is 2.5: output 0 covers 0 to 2.5 with weights 0.4,
// 0.4, 0.2, and output 1 starts at pixel 2 with 0.2, 0.4, 0.4.
std::vector<BoxScaler::Span> BoxScaler::spans(std::uint32_t source, std::uint32_t target) {
  std::vector<Span> out(target);
  const double step = static_cast<double>(source) / target;
  for (std::uint32_t i = 0; i < target; ++i) {
    const double begin = i * step;
    const double end = std::min<double>((i + 1) * step, source);
    auto first = static_cast<std::uint32_t>(std::floor(begin));
    auto last = std::min(static_cast<std::uint32_t>(std::ceil(end)), source);  // exclusive
    if (last <= first) last = first + 1;
    out[i].first = first;
    for (std::uint32_t j = first; j < last; ++j) {
      const double covered = std::min<double>(end, j + 1) - std::max<double>(begin, j);
      out[i].weights.push_back(static_cast<float>(std::max(covered, 0.0) / (end - begin)));
    }
  }
  return out;
}

BoxScaler::BoxScaler(Size source, Size target, PixelLayout layout)
    : source_(source),
      target_{std::max<std::uint32_t>(target.width, 1), std::max<std::uint32_t>(target.height, 1)},
      layout_(layout),
      columns_(spans(source.width, target_.width)),
      rows_(spans(source.height, target_.height)),
      first_row_of_(source.height, target_.height),
      across_(std::size_t{target_.width} * static_cast<std::size_t>(layout)),
      sums_(std::size_t{target_.width} * target_.height * static_cast<std::size_t>(layout)) {
  // Going down from the last output row leaves the smallest one in place. For 5 rows to 2, source
  // row 2 feeds both outputs, so 1 is written first and then replaced by 0.
  for (std::uint32_t t = target_.height; t-- > 0;) {
    for (std::size_t k = 0; k < rows_[t].weights.size(); ++k) first_row_of_[rows_[t].first + k] = t;
  }
}

void BoxScaler::add_row(std::uint32_t y, const std::uint8_t* pixels, std::uint32_t first, std::uint32_t step) {
  if (y >= source_.height) return;
  const std::size_t ch = static_cast<std::size_t>(layout_);
  if (first == 0 && step == 1) {
    for (std::uint32_t x = 0; x < target_.width; ++x) {
      const Span& span = columns_[x];
      const std::uint8_t* in = pixels + std::size_t{span.first} * ch;
      for (std::size_t c = 0; c < ch; ++c) {
        float sum = 0;
        for (std::size_t k = 0; k < span.weights.size(); ++k) sum += span.weights[k] * in[k * ch + c];
        across_[x * ch + c] = sum;
      }
    }
  } else {
    for (std::uint32_t x = 0; x < target_.width; ++x) {
      const Span& span = columns_[x];
      for (std::size_t c = 0; c < ch; ++c) {
        float sum = 0;
        for (std::size_t k = 0; k < span.weights.size(); ++k) {
          const std::uint32_t at = span.first + static_cast<std::uint32_t>(k);
          // Pixels outside this pass are skipped without being read; their share has to come with
          // another call for the same row.
          if (at >= first && (at - first) % step == 0) sum += span.weights[k] * pixels[std::size_t{at} * ch + c];
        }
        across_[x * ch + c] = sum;
      }
    }
  }
  const std::size_t row_length = across_.size();
  // Output rows start at non-decreasing source rows, so the first one starting below y ends the
  // search.
  for (std::uint32_t t = first_row_of_[y]; t < target_.height && rows_[t].first <= y; ++t) {
    const std::size_t k = y - rows_[t].first;
    if (k >= rows_[t].weights.size()) continue;
    const float w = rows_[t].weights[k];
    float* sum = sums_.data() + std::size_t{t} * row_length;
    for (std::size_t i = 0; i < row_length; ++i) sum[i] += w * across_[i];
  }
}

Image BoxScaler::finish() const {
  Image result{target_.width, target_.height, layout_, std::vector<std::uint8_t>(sums_.size())};
  for (std::size_t i = 0; i < sums_.size(); ++i) {
    result.pixels[i] = static_cast<std::uint8_t>(std::clamp(std::lround(sums_[i]), 0L, 255L));
  }
  return result;
}

Image scale_box(const Image& source, Size target) {
  target.width = std::max<std::uint32_t>(target.width, 1);
  target.height = std::max<std::uint32_t>(target.height, 1);
  if (target.width == source.width && target.height == source.height) return source;
  BoxScaler scaler({source.width, source.height}, target, source.layout);
  for (std::uint32_t y = 0; y < source.height; ++y) scaler.add_row(y, source.pixels.data() + y * source.stride());
  return scaler.finish();
}

Size fit_within(Size sides, Size box) {
  // The smaller ratio keeps both sides inside the box: 4000 x 3000 into 256 x 256 uses 0.064 and
  // gives 256 x 192. At 10000 x 10 the short side comes to 0.256 and is raised to 1.
  const double ratio = std::min(static_cast<double>(box.width) / sides.width, static_cast<double>(box.height) / sides.height);
  const auto side = [ratio](std::uint32_t s) {
    return static_cast<std::uint32_t>(std::max(1.0, std::round(s * ratio)));
  };
  return {side(sides.width), side(sides.height)};
}

}  // namespace korvanta::store::images
