#include "store/images/thumbnail.hpp"

#include <algorithm>
#include <cmath>

#include "store/images/encode_jpeg.hpp"
#include "store/images/scale.hpp"

namespace korvanta::store::images {

Size thumbnail_size(Size upright, std::uint32_t size) {
  const double ratio = std::min(static_cast<double>(size) / upright.width, static_cast<double>(size) / upright.height);
  const auto side = [ratio](std::uint32_t s) {
    return static_cast<std::uint32_t>(std::max(1.0, std::round(s * ratio)));
  };
  return {side(upright.width), side(upright.height)};
}

Result<std::string> make_thumbnail(std::string_view image_bytes, std::uint32_t size) {
  const ImageHeader header = TRY(read_image_header(image_bytes));
  const Size target = thumbnail_size(header.upright(), size);
  Image image = TRY(decode_image(image_bytes, {.upright = true, .at_least = target}));
  image = flatten_onto_white(scale_box(image, target));
  auto jpeg = encode_jpeg(image, thumbnail_quality);
  if (!jpeg) return std::unexpected(CoreError::storage("encode thumbnail: " + jpeg.error()));
  return std::move(*jpeg);
}

}  // namespace korvanta::store::images
