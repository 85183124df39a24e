// PNG through libpng, expanded to 8-bit RGB, or RGBA when the file has alpha or a transparent
// colour. libpng reports errors by longjmp back to the setjmp of the step that called it; those
// steps hold no object with a destructor and read no local after the jump.

#include <png.h>

#include <cstring>
#include <vector>

#include "store/images/decoders.hpp"
#include "store/images/scale.hpp"

namespace korvanta::store::images::detail {

namespace {

struct Source {
  const unsigned char* data;
  std::size_t size;
  std::size_t position;
};

void read_source(png_structp png, png_bytep out, png_size_t count) {
  auto* source = static_cast<Source*>(png_get_io_ptr(png));
  if (count > source->size - source->position) png_error(png, "unexpected end of data");
  std::memcpy(out, source->data + source->position, count);
  source->position += count;
}

[[noreturn]] void fail(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void ignore_warning(png_structp, png_const_charp) {}

class Reader {
 public:
  explicit Reader(std::string_view bytes)
      : source_{reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), 0},
        png_(png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, fail, ignore_warning)),
        info_(png_ != nullptr ? png_create_info_struct(png_) : nullptr) {}
  ~Reader() { png_destroy_read_struct(&png_, &info_, nullptr); }
  Reader(const Reader&) = delete;
  Reader& operator=(const Reader&) = delete;

  // Reads up to the image data and sets the expansions; answers false for a broken header.
  bool read_header() {
    if (png_ == nullptr || info_ == nullptr) return false;
    if (setjmp(png_jmpbuf(png_))) return false;
    png_set_read_fn(png_, &source_, read_source);
    png_set_user_limits(png_, max_image_side, max_image_side);
    png_read_info(png_, info_);
    png_set_expand(png_);
    png_set_scale_16(png_);
    png_set_gray_to_rgb(png_);
    passes_ = png_set_interlace_handling(png_);
    png_read_update_info(png_, info_);
    return true;
  }

  Size stored() const { return {png_get_image_width(png_, info_), png_get_image_height(png_, info_)}; }
  PixelLayout layout() const { return png_get_channels(png_, info_) == 4 ? PixelLayout::rgba : PixelLayout::rgb; }
  bool layout_is_known() const {
    const auto channels = png_get_channels(png_, info_);
    return png_get_bit_depth(png_, info_) == 8 && (channels == 3 || channels == 4);
  }

  bool read_pixels(png_bytepp rows) {
    if (setjmp(png_jmpbuf(png_))) return false;
    png_read_image(png_, rows);
    return true;
  }

  // Every row through `row` (one row of the expanded pixels) into the scaler, pass after pass as
  // png_read_image reads them; a pass fills in only its own pixels of a row.
  bool scale_pixels(BoxScaler& scaler, std::uint8_t* row) {
    if (setjmp(png_jmpbuf(png_))) return false;
    const std::uint32_t height = png_get_image_height(png_, info_);
    for (int pass = 0; pass < passes_; ++pass) {
      for (std::uint32_t y = 0; y < height; ++y) {
        png_read_row(png_, row, nullptr);
        if (passes_ == 1) {
          scaler.add_row(y, row);
        } else if (PNG_ROW_IN_INTERLACE_PASS(y, pass)) {
          scaler.add_row(y, row, PNG_PASS_START_COL(pass), 1u << PNG_PASS_COL_SHIFT(pass));
        }
      }
    }
    return true;
  }

 private:
  Source source_;
  png_structp png_;
  png_infop info_;
  int passes_ = 1;
};

}  // namespace

Result<ImageHeader> png_header(std::string_view bytes) {
  Reader png(bytes);
  if (!png.read_header() || !png.layout_is_known()) return std::unexpected(unreadable());
  ImageHeader header;
  header.type = MediaType::png;
  header.stored = png.stored();
  header.layout = png.layout();
  return header;
}

Result<Image> decode_png(std::string_view bytes) {
  Reader png(bytes);
  if (!png.read_header() || !png.layout_is_known()) return std::unexpected(unreadable());
  const Size size = png.stored();
  TRY(check_limits(size, png.layout()));
  Image image{size.width, size.height, png.layout(), {}};
  image.pixels.resize(image.stride() * size.height);
  std::vector<png_bytep> rows(size.height);
  for (std::uint32_t y = 0; y < size.height; ++y) rows[y] = image.pixels.data() + y * image.stride();
  if (!png.read_pixels(rows.data())) return std::unexpected(unreadable());
  return image;
}

Result<Image> decode_png_scaled(std::string_view bytes, Size target) {
  Reader png(bytes);
  if (!png.read_header() || !png.layout_is_known()) return std::unexpected(unreadable());
  const Size size = png.stored();
  TRY(check_limits(size, png.layout()));
  BoxScaler scaler(size, target, png.layout());
  std::vector<std::uint8_t> row(std::size_t{size.width} * static_cast<std::size_t>(png.layout()));
  if (!png.scale_pixels(scaler, row.data())) return std::unexpected(unreadable());
  return scaler.finish();
}

}  // namespace korvanta::store::images::detail
