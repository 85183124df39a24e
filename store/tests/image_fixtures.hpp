// Small images made in the tests, in every format the store keeps, with or without an EXIF
// orientation: the decoder's inputs are built here, never taken from sample files.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "store/images/image.hpp"

namespace korvanta::store::testing {

using Rgba = std::array<std::uint8_t, 4>;

inline constexpr Rgba red{255, 0, 0, 255};
inline constexpr Rgba green{0, 255, 0, 255};
inline constexpr Rgba blue{0, 0, 255, 255};
inline constexpr Rgba white{255, 255, 255, 255};
inline constexpr Rgba clear{0, 0, 0, 0};

// A w x h image whose four quadrants have the colours given, top-left first, row by row.
images::Image quadrants(std::uint32_t w, std::uint32_t h, std::array<Rgba, 4> colours, images::PixelLayout layout);
// One colour everywhere.
images::Image solid(std::uint32_t w, std::uint32_t h, Rgba colour, images::PixelLayout layout);
// The pixel at (x, y) as RGBA (alpha 255 for RGB images).
Rgba pixel(const images::Image& image, std::uint32_t x, std::uint32_t y);
// Each channel within `tolerance` (lossy formats).
bool near(Rgba a, Rgba b, int tolerance);

// A TIFF block as EXIF carries it, with IFD0 holding only the orientation tag.
std::string exif_block(int orientation, bool big_endian = false, bool with_exif_header = true);

std::string jpeg_file(const images::Image& rgb, std::optional<int> orientation = std::nullopt, int quality = 95);
// The EXIF chunk before the image data, or after it when `exif_after_pixels`.
std::string png_file(const images::Image& image, std::optional<int> orientation = std::nullopt,
                     bool exif_after_pixels = false);
// Adam7-interlaced, 8-bit RGB or RGBA.
std::string interlaced_png_file(const images::Image& image);
// A w x h PNG of 8-bit palette indices whose quadrants have the colours given, written row by row:
// large sides at a small file size, as a drawn logo has them, without the pixels ever in memory.
std::string palette_png_file(std::uint32_t w, std::uint32_t h, std::array<Rgba, 4> colours);
std::string webp_file(const images::Image& image, std::optional<int> orientation = std::nullopt);
std::string animated_webp_file();
// The signature and the header of a PNG of these sides, followed by the start of an image-data
// chunk: enough to be judged by its header, never decodable.
std::string png_header_only(std::uint32_t w, std::uint32_t h, bool alpha);
// A four-ink JPEG (stored inverted, as Adobe's files do) with the inks given per pixel.
std::string cmyk_jpeg_file(std::uint32_t w, std::uint32_t h, std::array<std::uint8_t, 4> inks);

}  // namespace korvanta::store::testing
