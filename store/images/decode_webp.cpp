// WebP through libwebp: still images only; an animation has no single picture to keep.

#include <webp/decode.h>

#include <vector>

#include "store/images/decoders.hpp"

namespace korvanta::store::images::detail {

Result<ImageHeader> webp_header(std::string_view bytes) {
  WebPBitstreamFeatures f;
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
  TRY(check_limits(header.stored, header.layout));
  Image image{header.stored.width, header.stored.height, header.layout, {}};
  image.pixels.resize(image.stride() * image.height);
  const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
  const int stride = static_cast<int>(image.stride());
  const std::uint8_t* done =
      header.layout == PixelLayout::rgba
          ? WebPDecodeRGBAInto(data, bytes.size(), image.pixels.data(), image.pixels.size(), stride)
          : WebPDecodeRGBInto(data, bytes.size(), image.pixels.data(), image.pixels.size(), stride);
  if (done == nullptr) return std::unexpected(unreadable());
  return image;
}

}  // namespace korvanta::store::images::detail
