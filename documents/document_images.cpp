#include "documents/document_images.hpp"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include <fmt/format.h>

#include "store/images/decode.hpp"

namespace korvanta::documents {

namespace images = store::images;

namespace {

// The record's own data file: a path that can never name an image.
constexpr std::string_view kDataPath = "/data.json";

cairo_surface_t* jpeg_surface(const std::string& bytes, images::Size stored) {
  // The pixels are never read: the PDF carries the JPEG stream itself, so the surface only gives
  // it its size (and its untouched buffer costs no memory).
  cairo_surface_t* surface =
      cairo_image_surface_create(CAIRO_FORMAT_RGB24, static_cast<int>(stored.width), static_cast<int>(stored.height));
  auto* copy = new std::string(bytes);
  cairo_surface_set_mime_data(surface, CAIRO_MIME_TYPE_JPEG, reinterpret_cast<const unsigned char*>(copy->data()),
                              copy->size(), [](void* data) { delete static_cast<std::string*>(data); }, copy);
  return surface;
}

// cairo wants native-endian 32-bit pixels, alpha premultiplied.
cairo_surface_t* pixel_surface(const images::Image& image) {
  const bool alpha = image.layout == images::PixelLayout::rgba;
  cairo_surface_t* surface = cairo_image_surface_create(alpha ? CAIRO_FORMAT_ARGB32 : CAIRO_FORMAT_RGB24,
                                                        static_cast<int>(image.width), static_cast<int>(image.height));
  if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) return surface;
  cairo_surface_flush(surface);
  unsigned char* data = cairo_image_surface_get_data(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  const std::size_t channels = image.channels();
  for (std::uint32_t y = 0; y < image.height; ++y) {
    const std::uint8_t* src = image.pixels.data() + std::size_t{y} * image.stride();
    auto* dst = reinterpret_cast<std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride);
    for (std::uint32_t x = 0; x < image.width; ++x, src += channels) {
      const std::uint32_t a = alpha ? src[3] : 255;
      auto premultiplied = [a](std::uint8_t c) { return (c * a + 127) / 255; };
      dst[x] = (a << 24) | (premultiplied(src[0]) << 16) | (premultiplied(src[1]) << 8) | premultiplied(src[2]);
    }
  }
  cairo_surface_mark_dirty(surface);
  return surface;
}

}  // namespace

DocumentImages::~DocumentImages() {
  for (auto& image : images_) cairo_surface_destroy(image.surface);
}

std::optional<std::string> DocumentImages::add(std::string_view path) {
  if (find(path)) return std::nullopt;
  for (const auto& [refused, reason] : refused_) {
    if (refused == path) return reason;
  }
  auto refuse = [&](std::string reason) {
    refused_.emplace_back(std::string(path), reason);
    return reason;
  };
  if (path == kDataPath) return refuse(fmt::format("{} is the document's data, not an image", path));
  auto asset = std::find_if(assets_.begin(), assets_.end(), [&](const DocumentAsset& a) { return a.path == path; });
  if (asset == assets_.end()) return refuse(fmt::format("image {} not found", path));

  auto header = images::read_image_header(asset->bytes);
  if (!header) return refuse(fmt::format("image {} could not be decoded", path));
  Prepared prepared;
  prepared.path = std::string(path);
  if (header->type == images::MediaType::jpeg) {
    // Decoded at the smallest scale only to prove the stream whole; the page shows the original.
    auto proof = images::decode_image(asset->bytes, {.upright = false, .at_least = images::Size{1, 1}});
    if (!proof) return refuse(fmt::format("image {} could not be decoded", path));
    const auto stored = header->stored;
    const auto upright = header->upright();
    const auto m = images::orientation_transform(header->orientation, stored.width, stored.height);
    prepared.surface = jpeg_surface(asset->bytes, stored);
    prepared.upright_width = upright.width;
    prepared.upright_height = upright.height;
    cairo_matrix_init(&prepared.stored_to_upright, m.xx, m.yx, m.xy, m.yy, m.x0, m.y0);
  } else {
    auto image = images::decode_image(asset->bytes);
    if (!image) return refuse(fmt::format("image {} could not be decoded", path));
    prepared.surface = pixel_surface(*image);
    prepared.upright_width = image->width;
    prepared.upright_height = image->height;
    cairo_matrix_init_identity(&prepared.stored_to_upright);
  }
  if (cairo_surface_status(prepared.surface) != CAIRO_STATUS_SUCCESS) {
    std::string reason = fmt::format("image {}: {}", path, cairo_status_to_string(cairo_surface_status(prepared.surface)));
    cairo_surface_destroy(prepared.surface);
    return refuse(reason);
  }
  images_.push_back(prepared);
  return std::nullopt;
}

std::optional<ImageRef> DocumentImages::find(std::string_view path) const {
  for (std::size_t i = 0; i < images_.size(); ++i) {
    if (images_[i].path == path) return ImageRef{i, images_[i].upright_width, images_[i].upright_height};
  }
  return std::nullopt;
}

void DocumentImages::paint(cairo_t* cr, const ImageDraw& draw) const {
  const Prepared& image = images_.at(draw.image);
  cairo_save(cr);
  cairo_translate(cr, draw.x, draw.y);
  cairo_scale(cr, draw.width / image.upright_width, draw.height / image.upright_height);
  cairo_transform(cr, &image.stored_to_upright);
  cairo_set_source_surface(cr, image.surface, 0, 0);
  cairo_paint(cr);
  cairo_restore(cr);
}

}  // namespace korvanta::documents
