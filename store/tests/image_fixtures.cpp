/*
 * Builds the pictures for the image tests in memory and returns them as complete or deliberately
 * odd JPEG, PNG and WebP files in strings. Raw pixels come from quadrants, and most encoders take
 * such an image; the palette, header-only and CMYK makers work from sizes and colours alone. The
 * orientation for all three formats comes from one EXIF builder, and each format wraps that block
 * in its own way. The PNG makers share write_png, which owns the libpng structures and turns a
 * libpng error into an exception.
 */
#include "store/tests/image_fixtures.hpp"

#include <jpeglib.h>
#include <png.h>
#include <webp/encode.h>
#include <webp/mux.h>

#include <cstdlib>
#include <cstring>
#include <stdexcept>

#include "store/images/encode_jpeg.hpp"

namespace korvanta::store::testing {

using images::Image;
using images::PixelLayout;

// Colours are given as top left, top right, bottom left, bottom right. An odd size gives the extra
// column or row to the right or lower half: at width 5, columns 0 and 1 are left and 2 to 4 right.
// A width or height of 1 has no left or upper half, so a single pixel takes the fourth colour.
Image quadrants(std::uint32_t w, std::uint32_t h, std::array<Rgba, 4> colours, PixelLayout layout) {
  // The layout's numeric value is its number of channels. Widening the width first keeps the
  // product from overflowing 32 bits.
  Image image{w, h, layout, std::vector<std::uint8_t>(std::size_t{w} * h * static_cast<std::size_t>(layout))};
  for (std::uint32_t y = 0; y < h; ++y) {
    for (std::uint32_t x = 0; x < w; ++x) {
      const Rgba& c = colours[(y >= h / 2 ? 2 : 0) + (x >= w / 2 ? 1 : 0)];
      // Copies as many bytes as there are channels, so an rgb image drops the alpha.
      std::memcpy(image.pixels.data() + y * image.stride() + x * image.channels(), c.data(), image.channels());
    }
  }
  return image;
}

Image solid(std::uint32_t w, std::uint32_t h, Rgba colour, PixelLayout layout) {
  return quadrants(w, h, {colour, colour, colour, colour}, layout);
}

Rgba pixel(const Image& image, std::uint32_t x, std::uint32_t y) {
  // An rgb image fills three bytes, and the preset 255 makes its pixel compare as opaque. The
  // coordinates are not checked and must lie inside the image.
  Rgba out{0, 0, 0, 255};
  std::memcpy(out.data(), image.pixels.data() + y * image.stride() + x * image.channels(), image.channels());
  return out;
}

// The tolerance holds for each channel separately, alpha included, and is inclusive: a difference
// of 5 passes at 5.
bool near(Rgba a, Rgba b, int tolerance) {
  for (std::size_t i = 0; i < 4; ++i) {
    if (std::abs(int{a[i]} - int{b[i]}) > tolerance) return false;
  }
  return true;
}

// Writes a minimal TIFF block of 38 bytes: 8 for the header, 2 for the entry count, two entries of
// 12 and 4 for the end. The byte order applies to every number in it, and the lambdas append them
// in sequence, so the order of the calls is the file's layout.
std::string exif_block(int orientation, bool big_endian, bool with_exif_header) {
  std::string tiff;
  const auto u16 = [&](unsigned v) {
    if (big_endian) tiff += {static_cast<char>(v >> 8), static_cast<char>(v & 0xFF)};
    else tiff += {static_cast<char>(v & 0xFF), static_cast<char>(v >> 8)};
  };
  const auto u32 = [&](unsigned v) {
    if (big_endian) u16(v >> 16), u16(v & 0xFFFF);
    else u16(v & 0xFFFF), u16(v >> 16);
  };
  tiff += big_endian ? "MM" : "II";
  // The number 42 marks a TIFF, and a reader checks it in the byte order just announced.
  u16(42);
  u32(8);   // IFD0 right after the header
  u16(2);   // two entries: an unrelated one first, then the orientation
  u16(0x010F), u16(2), u32(4), u32(0);         // Make, ASCII, empty
  // Type 3 is a 16-bit number. It sits in the first two bytes of the four-byte value field in
  // either byte order, hence two halves and not one u32.
  u16(0x0112), u16(3), u32(1), u16(orientation), u16(0);
  u32(0);   // no next IFD
  // JPEG needs the "Exif" prefix with its two zero bytes, which the explicit length keeps; the PNG
  // and WebP makers ask for the bare block.
  return with_exif_header ? std::string("Exif\0\0", 6) + tiff : tiff;
}

std::string jpeg_file(const Image& rgb, std::optional<int> orientation, int quality) {
  auto jpeg = images::encode_jpeg(rgb, quality);
  if (!jpeg) throw std::runtime_error(jpeg.error().text);
  if (!orientation) return *jpeg;
  const std::string exif = exif_block(*orientation);
  // The segment's length counts its own two bytes but not the marker: a block of 44 bytes gives
  // 46, written as 00 2E.
  const std::size_t length = exif.size() + 2;
  std::string app1 = {'\xFF', '\xE1', static_cast<char>(length >> 8), static_cast<char>(length & 0xFF)};
  // The first two bytes are the start marker, and the EXIF segment goes directly behind it, ahead
  // of everything the encoder wrote.
  return jpeg->substr(0, 2) + app1 + exif + jpeg->substr(2);
}

namespace {

void append_to_string(png_structp png, png_bytep data, png_size_t length) {
  static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<const char*>(data), length);
}
// Given no flush function, libpng would use its default, which treats the io pointer as a FILE;
// here it is a string.
void no_flush(png_structp) {}

// libpng reports errors by longjmp; a fixture that fails simply throws after the jump.
template <class Steps>
std::string write_png(Steps&& steps) {
  std::string out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  // Returns 0 when first passed. An error in a later libpng call comes back here with a nonzero
  // value.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    throw std::runtime_error("png fixture");
  }
  // Must come before the steps, since the first of their writes already needs the target.
  png_set_write_fn(png, &out, append_to_string, no_flush);
  steps(png, info);
  png_destroy_write_struct(&png, &info);
  return out;
}

}  // namespace

std::string png_file(const Image& image, std::optional<int> orientation, bool exif_after_pixels) {
  const std::string exif = orientation ? exif_block(*orientation, false, false) : std::string();
  return write_png([&](png_structp png, png_infop info) {
    png_set_IHDR(png, info, image.width, image.height, 8,
                 image.layout == PixelLayout::rgba ? PNG_COLOR_TYPE_RGBA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    auto* exif_bytes = reinterpret_cast<png_bytep>(const_cast<char*>(exif.data()));
    // Set before png_write_info, the block is written ahead of the pixels. Set after the rows
    // instead, as below, it goes out with png_write_end, so a reader meets it only once the pixels
    // are past.
    if (orientation && !exif_after_pixels) png_set_eXIf_1(png, info, static_cast<png_uint_32>(exif.size()), exif_bytes);
    png_write_info(png, info);
    for (std::uint32_t y = 0; y < image.height; ++y) {
      png_write_row(png, image.pixels.data() + y * image.stride());
    }
    if (orientation && exif_after_pixels) png_set_eXIf_1(png, info, static_cast<png_uint_32>(exif.size()), exif_bytes);
    png_write_end(png, info);
  });
}

std::string interlaced_png_file(const Image& image) {
  return write_png([&](png_structp png, png_infop info) {
    png_set_IHDR(png, info, image.width, image.height, 8,
                 image.layout == PixelLayout::rgba ? PNG_COLOR_TYPE_RGBA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_ADAM7,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    // Adam7 spreads the image over seven passes, so libpng is given all rows at once and makes the
    // passes itself.
    std::vector<png_bytep> rows(image.height);
    for (std::uint32_t y = 0; y < image.height; ++y) rows[y] = const_cast<png_bytep>(image.pixels.data() + y * image.stride());
    png_write_image(png, rows.data());
    png_write_end(png, info);
  });
}

std::string palette_png_file(std::uint32_t w, std::uint32_t h, std::array<Rgba, 4> colours) {
  return write_png([&](png_structp png, png_infop info) {
    png_set_IHDR(png, info, w, h, 8, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    std::array<png_color, 4> palette;
    // A palette entry holds no alpha, so the fourth byte of the colour is dropped.
    for (std::size_t i = 0; i < 4; ++i) palette[i] = {colours[i][0], colours[i][1], colours[i][2]};
    png_set_PLTE(png, info, palette.data(), 4);
    png_set_compression_level(png, 9);
    png_write_info(png, info);
    std::vector<std::uint8_t> row(w);
    for (std::uint32_t y = 0; y < h; ++y) {
      // Each byte is an index from 0 to 3, chosen as in quadrants. One row is reused throughout,
      // so a very large picture costs no more memory than its width.
      for (std::uint32_t x = 0; x < w; ++x) row[x] = static_cast<std::uint8_t>((y >= h / 2 ? 2 : 0) + (x >= w / 2 ? 1 : 0));
      png_write_row(png, row.data());
    }
    png_write_end(png, info);
  });
}

std::string png_header_only(std::uint32_t w, std::uint32_t h, bool alpha) {
  std::string out = write_png([&](png_structp png, png_infop info) {
    png_set_IHDR(png, info, w, h, 8, alpha ? PNG_COLOR_TYPE_RGBA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
  });
  // Announces 16 bytes of pixel data that do not follow. The file can thus claim any size libpng
  // accepts without holding pixels for it.
  return out + std::string("\0\0\0\x10IDAT", 8);
}

std::string webp_file(const Image& image, std::optional<int> orientation) {
  std::uint8_t* encoded = nullptr;
  const int stride = static_cast<int>(image.stride());
  const auto w = static_cast<int>(image.width);
  const auto h = static_cast<int>(image.height);
  const std::size_t size = image.layout == PixelLayout::rgba
                               ? WebPEncodeLosslessRGBA(image.pixels.data(), w, h, stride, &encoded)
                               : WebPEncodeLosslessRGB(image.pixels.data(), w, h, stride, &encoded);
  // The encoder reports failure as a size of 0.
  if (size == 0) throw std::runtime_error("webp fixture");
  std::string still(reinterpret_cast<const char*>(encoded), size);
  WebPFree(encoded);
  if (!orientation) return still;
  const std::string exif = exif_block(*orientation, false, false);
  WebPMux* mux = WebPMuxNew();
  const WebPData image_data{reinterpret_cast<const std::uint8_t*>(still.data()), still.size()};
  const WebPData exif_data{reinterpret_cast<const std::uint8_t*>(exif.data()), exif.size()};
  WebPData assembled{nullptr, 0};
  // The final 1 makes the mux copy the data. An EXIF chunk needs the extended container, which the
  // mux builds around the still image.
  if (WebPMuxSetImage(mux, &image_data, 1) != WEBP_MUX_OK || WebPMuxSetChunk(mux, "EXIF", &exif_data, 1) != WEBP_MUX_OK ||
      WebPMuxAssemble(mux, &assembled) != WEBP_MUX_OK) {
    WebPMuxDelete(mux);
    throw std::runtime_error("webp exif fixture");
  }
  WebPMuxDelete(mux);
  // Copied out before the clear frees the assembled bytes.
  std::string out(reinterpret_cast<const char*>(assembled.bytes), assembled.size);
  WebPDataClear(&assembled);
  return out;
}

std::string animated_webp_file() {
  const std::string first = webp_file(solid(8, 8, red, PixelLayout::rgb));
  const std::string second = webp_file(solid(8, 8, blue, PixelLayout::rgb));
  WebPMux* mux = WebPMuxNew();
  // Two stills of equal size become the frames, red and then blue, each shown for 100
  // milliseconds.
  for (const std::string* frame : {&first, &second}) {
    WebPMuxFrameInfo info{};
    info.bitstream = {reinterpret_cast<const std::uint8_t*>(frame->data()), frame->size()};
    info.duration = 100;
    info.id = WEBP_CHUNK_ANMF;
    info.dispose_method = WEBP_MUX_DISPOSE_NONE;
    info.blend_method = WEBP_MUX_NO_BLEND;
    if (WebPMuxPushFrame(mux, &info, 1) != WEBP_MUX_OK) throw std::runtime_error("webp frame fixture");
  }
  // The second value is the loop count, where 0 repeats without end.
  const WebPMuxAnimParams params{0xFFFFFFFF, 0};
  WebPData assembled{nullptr, 0};
  if (WebPMuxSetAnimationParams(mux, &params) != WEBP_MUX_OK || WebPMuxAssemble(mux, &assembled) != WEBP_MUX_OK) {
    throw std::runtime_error("webp animation fixture");
  }
  WebPMuxDelete(mux);
  std::string out(reinterpret_cast<const char*>(assembled.bytes), assembled.size);
  WebPDataClear(&assembled);
  return out;
}

std::string cmyk_jpeg_file(std::uint32_t w, std::uint32_t h, std::array<std::uint8_t, 4> inks) {
  jpeg_compress_struct cinfo{};
  jpeg_error_mgr errors{};
  cinfo.err = jpeg_std_error(&errors);
  jpeg_create_compress(&cinfo);
  // Starting with no buffer and size 0 makes libjpeg allocate one itself, so it is released with
  // free at the end.
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&cinfo, &buffer, &size);
  cinfo.image_width = w;
  cinfo.image_height = h;
  cinfo.input_components = 4;
  cinfo.in_color_space = JCS_CMYK;
  // The defaults depend on the input colour space, so that has to be set before this call.
  jpeg_set_defaults(&cinfo);  // writes the Adobe marker for four inks
  jpeg_set_quality(&cinfo, 95, TRUE);
  jpeg_start_compress(&cinfo, TRUE);
  std::vector<std::uint8_t> row(std::size_t{w} * 4);
  for (std::uint32_t x = 0; x < w; ++x) {
    // Adobe's CMYK files store inks inverted: full ink, 255, is written as 0, and 100 as 155. All
    // rows are alike, so this one serves for the whole height.
    for (std::size_t i = 0; i < 4; ++i) row[x * 4 + i] = static_cast<std::uint8_t>(255 - inks[i]);
  }
  while (cinfo.next_scanline < h) {
    JSAMPROW r = row.data();
    jpeg_write_scanlines(&cinfo, &r, 1);
  }
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  // The buffer may be replaced as it grows, and pointer and size are final only after
  // jpeg_finish_compress.
  std::string out(reinterpret_cast<const char*>(buffer), size);
  std::free(buffer);
  return out;
}

}  // namespace korvanta::store::testing
