/*
 * Stores scaled logo pixels on disk and reads them back. Both directions get the path from
 * cache_file, so hash and box together select the file. keep_printed_logo writes a text header
 * followed by the raw pixels, and find_printed_logo accepts a file only after parse has checked
 * its dimensions, length and checksum. Every failure on reading gives an empty result, which the
 * caller treats as not cached.
 */
#include "documents/logo_cache.hpp"

#include <charconv>
#include <cstdint>
#include <filesystem>
#include <string>

#include <fmt/format.h>

#include "base/app_folders.hpp"
#include "base/file_blocks.hpp"
#include "base/sha256.hpp"
#include "store/files/file_store.hpp"

namespace korvanta::documents {

namespace fs = std::filesystem;
namespace images = store::images;

namespace {

// The first line of a file: "korvanta-logo <width> <height> <channels> <SHA-256 of the pixels>\n",
// then the pixels, rows from the top, as images::Image holds them.
constexpr std::string_view kMagic = "korvanta-logo ";
// The longest header takes 102 bytes before its line feed: 14 for the magic, 21 for two ten-digit
// sides and a blank, 3 for the channel digit and the blanks around it, and 64 for the hash.
constexpr std::size_t kMaxHeaderBytes = 128;

std::optional<fs::path> cache_file(std::string_view sha256, images::Size box) {
  // A name that is no hash never forms a path: the file would lie outside the folder.
  if (!store::is_stored_file_name(sha256)) return std::nullopt;
  auto cache = application_cache_folder();
  if (!cache) return std::nullopt;
  return *cache / "logos" / fmt::format("{}-{}x{}.pixels", sha256, box.width, box.height);
}

// Takes one number and the blank after it off the front of `text`. No digits, a value over 32 bits
// or a missing blank gives nothing and leaves `text` as it was.
std::optional<std::uint32_t> read_number(std::string_view& text) {
  std::uint32_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end == text.data() + text.size() || *end != ' ') return std::nullopt;
  text.remove_prefix(static_cast<std::size_t>(end - text.data()) + 1);
  return value;
}

std::optional<images::Image> parse(std::string_view file, images::Size box) {
  const auto line_end = file.find('\n');
  if (!file.starts_with(kMagic) || line_end == std::string_view::npos || line_end > kMaxHeaderBytes) {
    return std::nullopt;
  }
  std::string_view header = file.substr(kMagic.size(), line_end - kMagic.size());
  const auto width = read_number(header);
  const auto height = read_number(header);
  const auto channels = read_number(header);
  if (!width || !height || !channels || *width == 0 || *height == 0 || *width > box.width || *height > box.height) {
    return std::nullopt;
  }
  if (*channels != 3 && *channels != 4) return std::nullopt;
  const std::string_view pixels = file.substr(line_end + 1);
  // After three numbers `header` holds just the checksum. The length is tested first: 200 by 100
  // with 4 channels needs exactly 80000 bytes. The product starts as size_t so that it is not
  // calculated in 32 bits.
  if (pixels.size() != std::size_t{*width} * *height * *channels || sha256_hex(pixels) != header) return std::nullopt;
  images::Image image{*width, *height, *channels == 4 ? images::PixelLayout::rgba : images::PixelLayout::rgb, {}};
  image.pixels.assign(pixels.begin(), pixels.end());
  return image;
}

}  // namespace

std::optional<images::Image> find_printed_logo(std::string_view sha256, images::Size box) {
  const auto file = cache_file(sha256, box);
  if (!file) return std::nullopt;
  // The most a file for this box may hold, counting four channels: 80128 bytes for 200 by 100. It
  // keeps an oversized file from being read into memory.
  const std::uint64_t most = kMaxHeaderBytes + std::uint64_t{box.width} * box.height * 4;
  const auto bytes = read_regular_file(*file, most, Links::refuse);
  if (!bytes) return std::nullopt;
  return parse(*bytes, box);
}

// The image must fit into `box`, since parse refuses a wider or higher one and the file would then
// be of no use.
void keep_printed_logo(std::string_view sha256, images::Size box, const images::Image& image) {
  const auto file = cache_file(sha256, box);
  if (!file) return;
  const std::string_view pixels(reinterpret_cast<const char*>(image.pixels.data()), image.pixels.size());
  std::string bytes = fmt::format("{}{} {} {} {}\n", kMagic, image.width, image.height, image.channels(),
                                  sha256_hex(pixels));
  bytes.append(pixels);
  ignore_failure(store::write_stored_file(*file, bytes), "a logo the cache cannot keep is scaled again when next printed");
}

}  // namespace korvanta::documents
