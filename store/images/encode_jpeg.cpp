/*
 * Compresses RGB pixels in memory to a JPEG string through libjpeg. encode_jpeg checks the image,
 * then a Compressor runs the library's create, configure, start, write and finish steps, while
 * three destination callbacks fill and trim the string it owns. An error inside libjpeg jumps back
 * into encode, which returns false and leaves the message in errors_.
 */
#include "store/images/encode_jpeg.hpp"

#include <cstring>
#include <utility>

#include "store/images/libjpeg_errors.hpp"

namespace korvanta::store::images {

namespace {

// Writes into a string the compressor owns, grown by doubling.
struct StringDestination {
  // Must stay the first member: the callbacks cast cinfo->dest, a pointer to this manager, back to
  // the whole struct.
  jpeg_destination_mgr manager;
  std::string* out;
};

void init_destination(j_compress_ptr cinfo) {
  auto* dest = reinterpret_cast<StringDestination*>(cinfo->dest);
  dest->out->resize(64 * 1024);
  dest->manager.next_output_byte = reinterpret_cast<JOCTET*>(dest->out->data());
  dest->manager.free_in_buffer = dest->out->size();
}

boolean grow_destination(j_compress_ptr cinfo) {
  auto* dest = reinterpret_cast<StringDestination*>(cinfo->dest);
  const std::size_t used = dest->out->size();  // libjpeg calls this only when the buffer is full
  dest->out->resize(used * 2);
  // The resize may have moved the string, so the write pointer is taken anew. On the first call
  // 65536 bytes are used, the string grows to 131072 and 65536 are free.
  dest->manager.next_output_byte = reinterpret_cast<JOCTET*>(dest->out->data() + used);
  dest->manager.free_in_buffer = dest->out->size() - used;
  return TRUE;
}

void term_destination(j_compress_ptr cinfo) {
  auto* dest = reinterpret_cast<StringDestination*>(cinfo->dest);
  // Cuts off the unwritten tail: 131072 bytes with 31072 free leave a JPEG of 100000.
  dest->out->resize(dest->out->size() - dest->manager.free_in_buffer);
}

class Compressor {
 public:
  Compressor() {
    // jpeg_destroy_compress releases nothing when the struct's memory manager is null, so the
    // destructor can run even if creation failed.
    std::memset(&cinfo_, 0, sizeof cinfo_);
    cinfo_.err = detail::install_jpeg_errors(errors_);
    destination_.manager.init_destination = init_destination;
    destination_.manager.empty_output_buffer = grow_destination;
    destination_.manager.term_destination = term_destination;
    destination_.out = &bytes_;
  }
  ~Compressor() { jpeg_destroy_compress(&cinfo_); }
  Compressor(const Compressor&) = delete;
  Compressor& operator=(const Compressor&) = delete;

  bool encode(const Image& rgb, int quality) {
    if (setjmp(errors_.jump)) return false;
    jpeg_create_compress(&cinfo_);
    // Set only after jpeg_create_compress, which clears the struct apart from the error manager
    // and client data.
    cinfo_.dest = &destination_.manager;
    cinfo_.image_width = rgb.width;
    cinfo_.image_height = rgb.height;
    cinfo_.input_components = 3;
    cinfo_.in_color_space = JCS_RGB;
    jpeg_set_defaults(&cinfo_);
    jpeg_set_quality(&cinfo_, quality, TRUE);
    jpeg_start_compress(&cinfo_, TRUE);
    while (cinfo_.next_scanline < cinfo_.image_height) {
      // libjpeg reads the row, its type is only not const.
      JSAMPROW row = const_cast<JSAMPLE*>(rgb.pixels.data() + std::size_t{cinfo_.next_scanline} * rgb.stride());
      jpeg_write_scanlines(&cinfo_, &row, 1);
    }
    jpeg_finish_compress(&cinfo_);
    return true;
  }

  std::string take_bytes() { return std::move(bytes_); }
  std::string error_text() const { return errors_.text; }

 private:
  jpeg_compress_struct cinfo_;
  detail::JpegErrors errors_;
  StringDestination destination_;
  std::string bytes_;
};

}  // namespace

SystemResult<std::string> encode_jpeg(const Image& rgb, int quality) {
  if (rgb.layout != PixelLayout::rgb) return std::unexpected(SystemFailure{"the image has an alpha channel"});
  if (rgb.width == 0 || rgb.height == 0) return std::unexpected(SystemFailure{"the image is empty"});
  Compressor jpeg;
  if (!jpeg.encode(rgb, quality)) return std::unexpected(SystemFailure{jpeg.error_text()});
  return jpeg.take_bytes();
}

}  // namespace korvanta::store::images
