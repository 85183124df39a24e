/*
 * Picks a decoder by the image's content and combines it with the limits, the orientation and the
 * scaling. Sides come in two frames: as stored, in which the format decoders work, and upright, in
 * which callers give their targets, so a target is swapped on its way down when the orientation
 * swaps sides. PNG and WebP are scaled while stored and turned afterwards; a JPEG is turned before
 * its final scaling.
 */
#include "store/images/decode.hpp"

#include <utility>

#include "store/images/decoders.hpp"
#include "store/images/orientation.hpp"
#include "store/images/scale.hpp"

namespace korvanta::store::images {

namespace detail {

CoreError unreadable() { return CoreError::rule("image_unreadable"); }

Result<void> check_limits(Size stored, PixelLayout layout) {
  if (stored.width == 0 || stored.height == 0) return std::unexpected(unreadable());
  if (stored.width > max_image_side || stored.height > max_image_side) return std::unexpected(unreadable());
  // The side limit alone is not enough: 16000 x 16000 takes 768,000,000 bytes in RGB and passes,
  // but 1,024,000,000 in RGBA and is refused.
  const std::size_t bytes = std::size_t{stored.width} * stored.height * static_cast<std::size_t>(layout);
  if (bytes > max_decode_bytes) return std::unexpected(unreadable());
  return {};
}

}  // namespace detail

Result<ImageHeader> read_image_header(std::string_view bytes) {
  const auto type = sniff_image_type(bytes);
  if (!type) return std::unexpected(detail::unreadable());
  ImageHeader header;
  switch (*type) {
    case MediaType::jpeg: header = TRY(detail::jpeg_header(bytes)); break;
    case MediaType::png: header = TRY(detail::png_header(bytes)); break;
    case MediaType::webp: header = TRY(detail::webp_header(bytes)); break;
  }
  TRY(detail::check_limits(header.stored, header.layout));
  // The format readers leave the orientation at its default, so it is filled in here; decode_image
  // calls jpeg_header directly and reads it for itself.
  header.orientation = read_orientation(bytes, *type);
  return header;
}

unsigned jpeg_scale_denominator(Size stored, Size at_least) {
  unsigned chosen = 1;
  // For 4000 x 3000 and at least 600 x 400, 1/2 gives 2000 x 1500 and 1/4 gives 1000 x 750, but
  // 1/8 gives 500 x 375, too narrow, so the answer is 4. A target above the full size leaves 1.
  for (unsigned denominator : {2u, 4u, 8u}) {
    const auto scaled = [denominator](std::uint32_t side) { return (side + denominator - 1) / denominator; };
    if (scaled(stored.width) < at_least.width || scaled(stored.height) < at_least.height) break;
    chosen = denominator;
  }
  return chosen;
}

Result<Image> decode_image(std::string_view bytes, const DecodeOptions& options) {
  const auto type = sniff_image_type(bytes);
  if (!type) return std::unexpected(detail::unreadable());
  const Orientation orientation = read_orientation(bytes, *type);
  Image image;
  switch (*type) {
    case MediaType::jpeg: {
      unsigned denominator = 1;
      if (options.at_least) {
        const ImageHeader header = TRY(detail::jpeg_header(bytes));
        Size target = *options.at_least;
        if (swaps_sides(orientation)) std::swap(target.width, target.height);
        denominator = jpeg_scale_denominator(header.stored, target);
      }
      image = TRY(detail::decode_jpeg(bytes, denominator));
      break;
    }
    case MediaType::png: image = TRY(detail::decode_png(bytes)); break;
    case MediaType::webp: image = TRY(detail::decode_webp(bytes)); break;
  }
  if (!options.upright) return image;
  return apply_orientation(std::move(image), orientation);
}

Result<Image> decode_image_within(std::string_view bytes, Size box) {
  const ImageHeader header = TRY(read_image_header(bytes));
  const Size upright = header.upright();
  if (upright.width <= box.width && upright.height <= box.height) return decode_image(bytes);
  const Size target = fit_within(upright, box);
  Size stored_target = target;
  if (swaps_sides(header.orientation)) std::swap(stored_target.width, stored_target.height);
  Image image;
  switch (header.type) {
    // decode_image swaps the target itself, so it gets the upright one. The DCT scales are coarse
    // steps, and scale_box makes the exact size.
    case MediaType::jpeg: return scale_box(TRY(decode_image(bytes, {.upright = true, .at_least = target})), target);
    case MediaType::png: image = TRY(detail::decode_png_scaled(bytes, stored_target)); break;
    case MediaType::webp: image = TRY(detail::decode_webp_scaled(bytes, stored_target)); break;
  }
  return apply_orientation(std::move(image), header.orientation);
}

}  // namespace korvanta::store::images
