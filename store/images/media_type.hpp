// The three image formats the program keeps, recognised by their bytes, never by a file name.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace korvanta::store::images {

// The order is the stored order; the text is the value's only form (JSON and database).
enum class MediaType : std::uint8_t { jpeg, png, webp };

// "image/jpeg", "image/png", "image/webp".
std::string_view write_media_type(MediaType type);
// The exact text, byte for byte; anything else (other case, parameters, blanks) is none.
std::optional<MediaType> parse_media_type(std::string_view text);

// Looks at the first 16 bytes at most: FF D8 FF, the PNG signature, or RIFF....WEBP.
std::optional<MediaType> sniff_image_type(std::string_view prefix);

// An ISO media file whose brand is one of the HEIF image brands; used only to refuse such files
// with their own reason.
bool looks_like_heic(std::string_view prefix);

}  // namespace korvanta::store::images
