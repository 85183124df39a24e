/*
 * Makes a thumbnail by reading the header for the target size, then decoding, scaling, flattening
 * and encoding in that order.
 */
#include "store/images/thumbnail.hpp"

#include "store/images/encode_jpeg.hpp"
#include "store/images/scale.hpp"

namespace korvanta::store::images {

Size thumbnail_size(Size upright, std::uint32_t size) { return fit_within(upright, {size, size}); }

Result<std::string> make_thumbnail(std::string_view image_bytes, std::uint32_t size) {
  const ImageHeader header = TRY(read_image_header(image_bytes));
  const Size target = thumbnail_size(header.upright(), size);
  Image image = TRY(decode_image(image_bytes, {.upright = true, .at_least = target}));
  // The decoded image may be larger than the target, so scale_box sets the exact sides; flattening
  // afterwards blends only the target's pixels.
  image = flatten_onto_white(scale_box(image, target));
  auto jpeg = encode_jpeg(image, thumbnail_quality);
  if (!jpeg) return std::unexpected(CoreError::storage("encode thumbnail: " + jpeg.error().text));
  return std::move(*jpeg);
}

}  // namespace korvanta::store::images
