#include "store/images/media_type.hpp"

#include <array>

namespace korvanta::store::images {

namespace {

constexpr std::array<std::string_view, 3> media_type_texts = {"image/jpeg", "image/png", "image/webp"};

bool starts_with(std::string_view bytes, std::string_view prefix) { return bytes.substr(0, prefix.size()) == prefix; }

}  // namespace

std::string_view write_media_type(MediaType type) { return media_type_texts[static_cast<std::size_t>(type)]; }

std::optional<MediaType> parse_media_type(std::string_view text) {
  for (std::size_t i = 0; i < media_type_texts.size(); ++i) {
    if (media_type_texts[i] == text) return static_cast<MediaType>(i);
  }
  return std::nullopt;
}

std::optional<MediaType> sniff_image_type(std::string_view prefix) {
  prefix = prefix.substr(0, 16);
  if (starts_with(prefix, "\xFF\xD8\xFF")) return MediaType::jpeg;
  if (starts_with(prefix, "\x89PNG\r\n\x1A\n")) return MediaType::png;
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
