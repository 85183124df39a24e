/*
 * Finds the EXIF block in an image file's bytes and reads its orientation tag. read_orientation
 * picks the walker for the given type; each walker steps from one length-prefixed segment or chunk
 * to the next and returns a view into the caller's bytes, which exif_orientation then parses as
 * TIFF. Lengths and offsets are checked against the bytes at hand before they are followed, and a
 * failed check ends as upright.
 */
#include "store/images/orientation.hpp"

#include <cstdint>
#include <optional>

namespace korvanta::store::images {

namespace {

// Goes through unsigned char because plain char may be signed, and 0xFF would then widen to
// 0xFFFFFFFF.
std::uint32_t byte_at(std::string_view s, std::size_t i) { return static_cast<unsigned char>(s[i]); }

std::uint32_t be16(std::string_view s, std::size_t i) { return byte_at(s, i) << 8 | byte_at(s, i + 1); }
std::uint32_t be32(std::string_view s, std::size_t i) { return be16(s, i) << 16 | be16(s, i + 2); }
std::uint32_t le32(std::string_view s, std::size_t i) {
  return byte_at(s, i) | byte_at(s, i + 1) << 8 | byte_at(s, i + 2) << 16 | byte_at(s, i + 3) << 24;
}

std::optional<std::string_view> jpeg_exif(std::string_view b) {
  std::size_t i = 2;  // after SOI
  while (i + 4 <= b.size()) {
    if (byte_at(b, i) != 0xFF) return std::nullopt;
    const std::uint32_t marker = byte_at(b, i + 1);
    if (marker == 0xFF) {  // fill byte
      ++i;
      continue;
    }
    // Scans and the end carry no segment length; the metadata segments all come before them.
    if (marker == 0xDA || marker == 0xD9) return std::nullopt;
    // These markers stand alone, with no length field, so only their two bytes are skipped.
    if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {
      i += 2;
      continue;
    }
    // The length counts its own two bytes: 16 means a 14-byte body and a next marker 18 bytes
    // after this one.
    const std::size_t length = be16(b, i + 2);
    if (length < 2 || i + 2 + length > b.size()) return std::nullopt;
    const std::string_view body = b.substr(i + 4, length - 2);
    if (marker == 0xE1 && body.starts_with(std::string_view("Exif\0\0", 6))) return body;
    i += 2 + length;
  }
  return std::nullopt;
}

std::optional<std::string_view> png_exif(std::string_view b) {
  std::size_t i = 8;  // after the signature
  while (i + 12 <= b.size()) {
    const std::size_t length = be32(b, i);
    const std::string_view type = b.substr(i + 4, 4);
    // The 12 bytes are the length, type and checksum fields. The loop condition guarantees that
    // many are left, so the subtraction cannot wrap.
    if (length > b.size() - i - 12) return std::nullopt;
    if (type == "eXIf") return b.substr(i + 8, length);
    if (type == "IEND") return std::nullopt;
    i += 12 + length;
  }
  return std::nullopt;
}

std::optional<std::string_view> webp_exif(std::string_view b) {
  std::size_t i = 12;  // after RIFF, size, WEBP
  while (i + 8 <= b.size()) {
    const std::string_view tag = b.substr(i, 4);
    const std::size_t length = le32(b, i + 4);
    if (length > b.size() - i - 8) return std::nullopt;
    if (tag == "EXIF") return b.substr(i + 8, length);
    i += 8 + length + (length & 1);  // chunks are padded to an even length
  }
  return std::nullopt;
}

}  // namespace

Orientation exif_orientation(std::string_view exif) {
  // TIFF offsets count from the byte-order mark, so the JPEG header has to go first.
  if (exif.starts_with(std::string_view("Exif\0\0", 6))) exif.remove_prefix(6);
  if (exif.size() < 8) return Orientation::upright;
  const bool little = exif.starts_with("II");
  if (!little && !exif.starts_with("MM")) return Orientation::upright;
  const auto u16 = [&](std::size_t i) { return little ? byte_at(exif, i) | byte_at(exif, i + 1) << 8 : be16(exif, i); };
  const auto u32 = [&](std::size_t i) { return little ? le32(exif, i) : be32(exif, i); };
  if (u16(2) != 42) return Orientation::upright;
  const std::size_t ifd = u32(4);
  // At least 8 bytes are left here, so the subtraction cannot wrap, and the two-byte entry count
  // fits.
  if (ifd > exif.size() - 2) return Orientation::upright;
  const std::size_t entries = u16(ifd);
  for (std::size_t k = 0; k < entries; ++k) {
    const std::size_t entry = ifd + 2 + 12 * k;
    if (entry + 12 > exif.size()) break;
    if (u16(entry) != 0x0112) continue;
    // SHORT, one value, held in the first two bytes of the value field.
    if (u16(entry + 2) != 3 || u32(entry + 4) != 1) return Orientation::upright;
    // Read in the block's own byte order: 06 00 after II and 00 06 after MM both give 6.
    const std::uint32_t value = u16(entry + 8);
    return value >= 1 && value <= 8 ? static_cast<Orientation>(value) : Orientation::upright;
  }
  return Orientation::upright;
}

Orientation read_orientation(std::string_view bytes, MediaType type) {
  std::optional<std::string_view> exif;
  switch (type) {
    case MediaType::jpeg: exif = jpeg_exif(bytes); break;
    case MediaType::png: exif = png_exif(bytes); break;
    case MediaType::webp: exif = webp_exif(bytes); break;
  }
  return exif ? exif_orientation(*exif) : Orientation::upright;
}

}  // namespace korvanta::store::images
