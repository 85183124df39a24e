/*
 * Finds the embedded file for a request path and unpacks it. resolve turns the path into candidate
 * keys and tries each with find, which does a binary search; the result points into the table's
 * array, while decompress builds a new string on each call.
 */
#include "desktop/assets/asset_table.hpp"

#include <brotli/decode.h>

#include <algorithm>
#include <string>

namespace korvanta::desktop::assets {

const Asset* AssetTable::find(std::string_view key) const {
  auto it = std::lower_bound(assets_.begin(), assets_.end(), key,
                             [](const Asset& asset, std::string_view k) { return asset.key < k; });
  // lower_bound gives the first key not below the wanted one, which may be a different key.
  if (it == assets_.end() || it->key != key) return nullptr;
  return &*it;
}

const Asset* AssetTable::resolve(std::string_view request_path) const {
  std::string_view path = request_path;
  if (path.ends_with('/')) path.remove_suffix(1);
  if (path.starts_with('/')) path.remove_prefix(1);
  if (path.empty()) path = "index.html";
  // "/help/" becomes "help" and tries "/help", "/help.html", "/help/index.html", then
  // "/index.html".
  const std::string base = "/" + std::string(path);
  for (const std::string& key : {base, base + ".html", base + "/index.html", std::string("/index.html")}) {
    if (const Asset* asset = find(key)) return asset;
  }
  return nullptr;
}

std::optional<std::string> decompress(const Asset& asset) {
  std::string out(asset.size, '\0');
  std::size_t size = out.size();
  const auto result = BrotliDecoderDecompress(asset.compressed.size(), asset.compressed.data(), &size,
                                              reinterpret_cast<std::uint8_t*>(out.data()));
  // The size goes in as the room and comes out as the bytes written: a longer stream fails to
  // decode, a shorter one succeeds with a smaller size.
  if (result != BROTLI_DECODER_RESULT_SUCCESS || size != asset.size) {
    return std::nullopt;
  }
  return out;
}

}  // namespace korvanta::desktop::assets
