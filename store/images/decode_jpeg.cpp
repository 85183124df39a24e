// JPEG through libjpeg-turbo: grey and YCbCr converted to RGB by the library, CMYK and YCCK read as
// CMYK and converted here (Adobe's files store the inks inverted).

#include <cstring>
#include <vector>

#include "store/images/decoders.hpp"
#include "store/images/libjpeg_errors.hpp"

namespace korvanta::store::images::detail {

namespace {

class Decompressor {
 public:
  Decompressor() {
    std::memset(&cinfo_, 0, sizeof cinfo_);
    cinfo_.err = install_jpeg_errors(errors_);
  }
  ~Decompressor() { jpeg_destroy_decompress(&cinfo_); }
  Decompressor(const Decompressor&) = delete;
  Decompressor& operator=(const Decompressor&) = delete;

  bool read_header(std::string_view bytes) {
    if (setjmp(errors_.jump)) return false;
    jpeg_create_decompress(&cinfo_);
    // Without a backing store, libjpeg fails rather than pass this for its whole-image buffers
    // (progressive and multi-scan files).
    cinfo_.mem->max_memory_to_use = static_cast<long>(max_decode_bytes);
    jpeg_mem_src(&cinfo_, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
    jpeg_read_header(&cinfo_, TRUE);
    return true;
  }

  bool is_cmyk() const { return cinfo_.jpeg_color_space == JCS_CMYK || cinfo_.jpeg_color_space == JCS_YCCK; }
  Size stored() const { return {cinfo_.image_width, cinfo_.image_height}; }
  Size output() const { return {cinfo_.output_width, cinfo_.output_height}; }

  bool start(unsigned denominator) {
    if (setjmp(errors_.jump)) return false;
    cinfo_.scale_num = 1;
    cinfo_.scale_denom = denominator;
    cinfo_.out_color_space = is_cmyk() ? JCS_CMYK : JCS_RGB;
    jpeg_start_decompress(&cinfo_);
    return true;
  }

  // RGB rows into `out` (output().width * 3 per row). `cmyk_row` holds one row of four samples
  // per pixel when is_cmyk().
  bool read_rows(std::uint8_t* out, std::uint8_t* cmyk_row) {
    if (setjmp(errors_.jump)) return false;
    const std::size_t width = cinfo_.output_width;
    const bool inverted = cinfo_.saw_Adobe_marker;
    while (cinfo_.output_scanline < cinfo_.output_height) {
      std::uint8_t* rgb = out + std::size_t{cinfo_.output_scanline} * width * 3;
      JSAMPROW row = cmyk_row != nullptr ? cmyk_row : rgb;
      if (jpeg_read_scanlines(&cinfo_, &row, 1) != 1) return false;
      if (cmyk_row == nullptr) continue;
      for (std::size_t x = 0; x < width; ++x) {
        // With the inks as "how much is left white": each colour is its channel times the black's.
        const auto white = [&](std::size_t i) -> unsigned { return inverted ? cmyk_row[i] : 255u - cmyk_row[i]; };
        const unsigned k = white(4 * x + 3);
        for (std::size_t c = 0; c < 3; ++c) rgb[3 * x + c] = static_cast<std::uint8_t>(white(4 * x + c) * k / 255);
      }
    }
    return true;
  }

 private:
  jpeg_decompress_struct cinfo_;
  JpegErrors errors_;
};

}  // namespace

Result<ImageHeader> jpeg_header(std::string_view bytes) {
  Decompressor jpeg;
  if (!jpeg.read_header(bytes)) return std::unexpected(unreadable());
  ImageHeader header;
  header.type = MediaType::jpeg;
  header.stored = jpeg.stored();
  header.layout = PixelLayout::rgb;
  return header;
}

Result<Image> decode_jpeg(std::string_view bytes, unsigned denominator) {
  Decompressor jpeg;
  if (!jpeg.read_header(bytes)) return std::unexpected(unreadable());
  TRY(check_limits(jpeg.stored(), PixelLayout::rgb));
  if (!jpeg.start(denominator)) return std::unexpected(unreadable());
  const Size out = jpeg.output();
  Image image{out.width, out.height, PixelLayout::rgb, std::vector<std::uint8_t>(std::size_t{out.width} * out.height * 3)};
  std::vector<std::uint8_t> cmyk_row(jpeg.is_cmyk() ? std::size_t{out.width} * 4 : 0);
  if (!jpeg.read_rows(image.pixels.data(), cmyk_row.empty() ? nullptr : cmyk_row.data())) {
    return std::unexpected(unreadable());
  }
  return image;
}

}  // namespace korvanta::store::images::detail
