#include "store/images/scale.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

namespace korvanta::store::images {

namespace {

// The source pixels behind one output pixel along one axis, with their weights (summing to 1).
struct Span {
  std::uint32_t first = 0;
  std::vector<float> weights;
};

std::vector<Span> spans(std::uint32_t source, std::uint32_t target) {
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

}  // namespace

Image scale_box(const Image& source, Size target) {
  target.width = std::max<std::uint32_t>(target.width, 1);
  target.height = std::max<std::uint32_t>(target.height, 1);
  if (target.width == source.width && target.height == source.height) return source;
  const std::size_t ch = source.channels();
  const auto columns = spans(source.width, target.width);
  const auto rows = spans(source.height, target.height);

  // Across first (every source row to the target width), then down.
  std::vector<float> across(std::size_t{target.width} * source.height * ch);
  for (std::uint32_t y = 0; y < source.height; ++y) {
    const std::uint8_t* in = source.pixels.data() + y * source.stride();
    float* out = across.data() + std::size_t{y} * target.width * ch;
    for (std::uint32_t x = 0; x < target.width; ++x) {
      const Span& span = columns[x];
      for (std::size_t c = 0; c < ch; ++c) {
        float sum = 0;
        for (std::size_t k = 0; k < span.weights.size(); ++k) sum += span.weights[k] * in[(span.first + k) * ch + c];
        out[x * ch + c] = sum;
      }
    }
  }
  Image result{target.width, target.height, source.layout, std::vector<std::uint8_t>(std::size_t{target.width} * target.height * ch)};
  const std::size_t row_length = std::size_t{target.width} * ch;
  std::vector<float> sum(row_length);
  for (std::uint32_t y = 0; y < target.height; ++y) {
    const Span& span = rows[y];
    std::fill(sum.begin(), sum.end(), 0.0f);
    for (std::size_t k = 0; k < span.weights.size(); ++k) {
      const float* in = across.data() + (span.first + k) * row_length;
      const float w = span.weights[k];
      for (std::size_t i = 0; i < row_length; ++i) sum[i] += w * in[i];
    }
    std::uint8_t* out = result.pixels.data() + y * row_length;
    for (std::size_t i = 0; i < row_length; ++i) {
      out[i] = static_cast<std::uint8_t>(std::clamp(std::lround(sum[i]), 0L, 255L));
    }
  }
  return result;
}

}  // namespace korvanta::store::images
