// WebP through libwebp: still images only; an animation has no single picture to keep.

#include <webp/decode.h>

#include <vector>

#include "store/images/decoders.hpp"

namespace korvanta::store::images::detail {

Result<ImageHeader> webp_header(std::string_view bytes) {
  WebPBitstreamFeatures f;
  // The fields of f are read only once the call has succeeded. The sides are signed, and refusing
  // zero and below keeps the casts to unsigned exact.
  if (WebPGetFeatures(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), &f) != VP8_STATUS_OK ||
      f.has_animation || f.width <= 0 || f.height <= 0) {
    return std::unexpected(unreadable());
  }
  ImageHeader header;
  header.type = MediaType::webp;
  header.stored = {static_cast<std::uint32_t>(f.width), static_cast<std::uint32_t>(f.height)};
  header.layout = f.has_alpha ? PixelLayout::rgba : PixelLayout::rgb;
  return header;
}

Result<Image> decode_webp(std::string_view bytes) {
  const ImageHeader header = TRY(webp_header(bytes));
  // webp_header does not check the limits, so this must come before the resize; it also keeps the
  // stride, at most 16000 x 4, within an int.
  TRY(check_limits(header.stored, header.layout));
  Image image{header.stored.width, header.stored.height, header.layout, {}};
  image.pixels.resize(image.stride() * image.height);
  const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
  const int stride = static_cast<int>(image.stride());
  // The call must match the layout, since it decides whether three or four bytes are written per
  // pixel into rows of this stride. Null means the decoding failed, and the partly filled image is
  // dropped.
  const std::uint8_t* done =
      header.layout == PixelLayout::rgba
          ? WebPDecodeRGBAInto(data, bytes.size(), image.pixels.data(), image.pixels.size(), stride)
          : WebPDecodeRGBInto(data, bytes.size(), image.pixels.data(), image.pixels.size(), stride);
  if (done == nullptr) return std::unexpected(unreadable());
  return image;
}

Result<Image> decode_webp_scaled(std::string_view bytes, Size target) {
  const ImageHeader header = TRY(webp_header(bytes));
  // The limits are held against the stored sides, even though only the target's pixels are
  // allocated here.
  TRY(check_limits(header.stored, header.layout));
  WebPDecoderConfig config;
  // Resets the whole config, so it has to run before any option is set; it fails when the
  // library's ABI does not match the header.
  if (!WebPInitDecoderConfig(&config)) return std::unexpected(unreadable());
  config.options.use_scaling = 1;
  config.options.scaled_width = static_cast<int>(target.width);
  config.options.scaled_height = static_cast<int>(target.height);
  Image image{target.width, target.height, header.layout, {}};
  image.pixels.resize(image.stride() * image.height);
  config.output.colorspace = header.layout == PixelLayout::rgba ? MODE_RGBA : MODE_RGB;
  // libwebp writes straight into the image's own pixels, so they must not be resized before
  // WebPDecode returns.
  config.output.is_external_memory = 1;
  config.output.u.RGBA.rgba = image.pixels.data();
  config.output.u.RGBA.stride = static_cast<int>(image.stride());
  config.output.u.RGBA.size = image.pixels.size();
  const VP8StatusCode status = WebPDecode(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), &config);
  // Runs before the status is looked at, so success and failure both release what libwebp holds;
  // external memory is left alone, and the image keeps its pixels.
  WebPFreeDecBuffer(&config.output);
  if (status != VP8_STATUS_OK) return std::unexpected(unreadable());
  return image;
}

}  // namespace korvanta::store::images::detail
