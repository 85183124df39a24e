// The three image formats the program keeps, recognised by their bytes, never by a file name.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "base/enum_table.hpp"
#include "store/records/enum_keys.hpp"

namespace korvanta::store::images {

// The order is the stored order; the key is the value's only form (JSON and database), read back
// byte for byte: another case, a parameter or a blank is no media type.
enum class MediaType : std::uint8_t { jpeg, png, webp };

inline constexpr auto kMediaTypeKeys = key_table<MediaType>("image/jpeg", "image/png", "image/webp");
// The ending a file of the type is named with where only its name can tell what it is (a copy
// for the desktop's viewer, an image a document names).
inline constexpr auto kMediaTypeExtensions = key_table<MediaType>("jpg", "png", "webp");

constexpr std::string_view file_extension(MediaType type) { return enum_key(kMediaTypeExtensions, type); }

// Looks at the first 16 bytes at most: FF D8 FF, the PNG signature, or RIFF....WEBP.
std::optional<MediaType> sniff_image_type(std::string_view prefix);

// An ISO media file whose brand is one of the HEIF image brands; used only to refuse such files
// with their own reason.
bool looks_like_heic(std::string_view prefix);

}  // namespace korvanta::store::images

namespace korvanta::store {
template <>
struct EnumKeys<images::MediaType> {
  static constexpr const auto& keys = images::kMediaTypeKeys;
};
}  // namespace korvanta::store
