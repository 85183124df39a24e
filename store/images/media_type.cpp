/*
 * Recognises image formats by comparing leading bytes with fixed signatures; input too short for a
 * signature simply does not match.
 */
#include "store/images/media_type.hpp"

namespace korvanta::store::images {

namespace {

bool starts_with(std::string_view bytes, std::string_view prefix) { return bytes.substr(0, prefix.size()) == prefix; }

}  // namespace

std::optional<MediaType> sniff_image_type(std::string_view prefix) {
  prefix = prefix.substr(0, 16);
  if (starts_with(prefix, "\xFF\xD8\xFF")) return MediaType::jpeg;
  if (starts_with(prefix, "\x89PNG\r\n\x1A\n")) return MediaType::png;
  // Bytes 4 to 7 are the RIFF size and are not compared. The length test comes first because
  // substr throws when its start lies past the end.
  if (prefix.size() >= 12 && starts_with(prefix, "RIFF") && prefix.substr(8, 4) == "WEBP") return MediaType::webp;
  return std::nullopt;
}

bool looks_like_heic(std::string_view prefix) {
  if (prefix.size() < 12 || prefix.substr(4, 4) != "ftyp") return false;
  const std::string_view brand = prefix.substr(8, 4);
  for (std::string_view heif : {"heic", "heim", "heis", "heix", "hevc", "mif1", "msf1"}) {
    if (brand == heif) return true;
  }
  return false;
}

}  // namespace korvanta::store::images
