#include "documents/document_images.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <mutex>

#include <fmt/format.h>

#include "base/sha256.hpp"
#include "documents/logo_cache.hpp"
#include "store/images/decode.hpp"

namespace korvanta::documents {

namespace images = store::images;

namespace {

// The record's own data file: a path that can never name an image.
constexpr std::string_view kDataPath = "/data.json";

// What an image's surface is made from, and may be shared between documents. `width` and
// `height` are the image's own upright sides, which give the layout its aspect whatever was decoded.
struct DecodedImage {
  double width = 0, height = 0;
  // The file's own JPEG stream, with its stored sides and the turn that stands it upright.
  bool jpeg_stream = false;
  images::Size stored;
  images::Orientation orientation = images::Orientation::upright;
  // Otherwise the upright pixels, fewer than the image has when it was scaled down.
  images::Image pixels;
};

Result<DecodedImage> decode_whole(const std::string& bytes, const images::ImageHeader& header) {
  DecodedImage decoded;
  const images::Size upright = header.upright();
  decoded.width = upright.width;
  decoded.height = upright.height;
  if (header.type == images::MediaType::jpeg) {
    // Decoded at the smallest scale only to prove the stream whole; the page shows the original.
    TRY(images::decode_image(bytes, {.upright = false, .at_least = images::Size{1, 1}}));
    decoded.jpeg_stream = true;
    decoded.stored = header.stored;
    decoded.orientation = header.orientation;
  } else {
    decoded.pixels = TRY(images::decode_image(bytes));
  }
  return decoded;
}

// The logo's box on the page in pixels at kLogoDpi.
images::Size logo_pixels(images::Size upright) {
  const Extent box = logo_box(upright.width, upright.height);
  const auto pixels = [](double points) { return static_cast<std::uint32_t>(std::ceil(points / 72.0 * kLogoDpi)); };
  return {pixels(box.width), pixels(box.height)};
}

// A logo larger than its box is printed from the pixels of its box: those kept on the disk when
// there are, else decoded now and kept.
Result<DecodedImage> decode_logo(const std::string& bytes, const std::string& sha256,
                                 const images::ImageHeader& header) {
  const images::Size upright = header.upright();
  const images::Size box = logo_pixels(upright);
  if (upright.width <= box.width && upright.height <= box.height) return decode_whole(bytes, header);
  DecodedImage decoded;
  decoded.width = upright.width;
  decoded.height = upright.height;
  if (auto kept = find_printed_logo(sha256, box)) {
    decoded.pixels = std::move(*kept);
  } else {
    decoded.pixels = TRY(images::decode_image_within(bytes, box));
    keep_printed_logo(sha256, box, decoded.pixels);
  }
  return decoded;
}

// The logos decoded lately, by the SHA-256 of their files: a workshop prints one logo on every
// document and changes it seldom. Shared by every thread that renders.
class KeptLogos {
 public:
  std::shared_ptr<const DecodedImage> find(const std::string& sha256) {
    std::lock_guard lock(mutex_);
    for (const auto& [key, image] : kept_) {
      if (key == sha256) return image;
    }
    return nullptr;
  }
  void keep(std::string sha256, std::shared_ptr<const DecodedImage> image) {
    std::lock_guard lock(mutex_);
    for (const auto& entry : kept_) {
      if (entry.first == sha256) return;
    }
    if (kept_.size() >= kKept) kept_.erase(kept_.begin());
    kept_.emplace_back(std::move(sha256), std::move(image));
  }
  void clear() {
    std::lock_guard lock(mutex_);
    kept_.clear();
  }

 private:
  static constexpr std::size_t kKept = 4;
  std::mutex mutex_;
  std::vector<std::pair<std::string, std::shared_ptr<const DecodedImage>>> kept_;  // oldest first
};

KeptLogos& kept_logos() {
  static KeptLogos logos;
  return logos;
}

Result<std::shared_ptr<const DecodedImage>> decoded_logo(const std::string& bytes) {
  std::string key = sha256_hex(bytes);
  if (auto kept = kept_logos().find(key)) return kept;
  const images::ImageHeader header = TRY(images::read_image_header(bytes));
  auto decoded = std::make_shared<const DecodedImage>(TRY(decode_logo(bytes, key, header)));
  kept_logos().keep(std::move(key), decoded);
  return decoded;
}

Result<std::shared_ptr<const DecodedImage>> decoded_image(const std::string& bytes) {
  const images::ImageHeader header = TRY(images::read_image_header(bytes));
  return std::make_shared<const DecodedImage>(TRY(decode_whole(bytes, header)));
}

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

void prepare_logo(const std::string& bytes) {
  ignore_failure(decoded_logo(bytes), "a logo that does not decode is reported by the documents that print it");
}

void forget_decoded_logos() { kept_logos().clear(); }

DocumentImages::~DocumentImages() {
  for (auto& image : images_) cairo_surface_destroy(image.surface);
}

std::optional<std::string> DocumentImages::add(std::string_view path) { return add(path, false); }

std::optional<std::string> DocumentImages::add_logo(std::string_view path) { return add(path, true); }

std::optional<std::string> DocumentImages::add(std::string_view path, bool logo) {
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

  auto found = logo ? decoded_logo(asset->bytes) : decoded_image(asset->bytes);
  if (!found) return refuse(fmt::format("image {} could not be decoded", path));
  const std::shared_ptr<const DecodedImage> decoded = std::move(*found);

  Prepared prepared;
  prepared.path = std::string(path);
  prepared.width = decoded->width;
  prepared.height = decoded->height;
  if (decoded->jpeg_stream) {
    const auto m = images::orientation_transform(decoded->orientation, decoded->stored.width, decoded->stored.height);
    prepared.surface = jpeg_surface(asset->bytes, decoded->stored);
    prepared.surface_width = decoded->width;
    prepared.surface_height = decoded->height;
    cairo_matrix_init(&prepared.stored_to_upright, m.xx, m.yx, m.xy, m.yy, m.x0, m.y0);
  } else {
    prepared.surface = pixel_surface(decoded->pixels);
    prepared.surface_width = decoded->pixels.width;
    prepared.surface_height = decoded->pixels.height;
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
    if (images_[i].path == path) return ImageRef{i, images_[i].width, images_[i].height};
  }
  return std::nullopt;
}

void DocumentImages::paint(cairo_t* cr, const ImageDraw& draw) const {
  const Prepared& image = images_.at(draw.image);
  cairo_save(cr);
  cairo_translate(cr, draw.x, draw.y);
  cairo_scale(cr, draw.width / image.surface_width, draw.height / image.surface_height);
  cairo_transform(cr, &image.stored_to_upright);
  cairo_set_source_surface(cr, image.surface, 0, 0);
  cairo_paint(cr);
  cairo_restore(cr);
}

}  // namespace korvanta::documents
