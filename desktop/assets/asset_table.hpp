// The front end compiled into the program: one sorted table of Brotli-compressed files, generated
// at build time from the front end's build output, and the policy digests of its scripts.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace korvanta::desktop::assets {

struct Asset {
  std::string_view key;                      // absolute path within the page: "/index.html"
  std::span<const std::uint8_t> compressed;  // a raw Brotli stream
  std::string_view media_type;
  std::size_t size;                          // uncompressed
};

// A view over a table that is sorted by key; owns nothing.
class AssetTable {
 public:
  constexpr AssetTable(std::span<const Asset> assets, std::span<const std::string_view> script_digests)
      : assets_(assets), script_digests_(script_digests) {}

  std::span<const Asset> assets() const { return assets_; }
  // 'sha256-<base64>' of every script, sorted.
  std::span<const std::string_view> script_digests() const { return script_digests_; }

  // The asset under exactly this key, or null.
  const Asset* find(std::string_view key) const;

  // The asset that answers a request path (without query or fragment). The path loses one
  // trailing "/" and its leading "/", an empty path means "index.html"; a miss tries the path with
  // ".html", with "/index.html", and then "index.html" itself, so every page route of the hash
  // router yields the entry document. Null only when the table has no "/index.html".
  const Asset* resolve(std::string_view request_path) const;

 private:
  std::span<const Asset> assets_;
  std::span<const std::string_view> script_digests_;
};

// The table compiled into this program (generated source).
AssetTable embedded_asset_table();

// The asset's bytes as served; none when the stored stream does not decode to its recorded size
// (a fault of the build, answered as a server error by the callers).
std::optional<std::string> decompress(const Asset& asset);

}  // namespace korvanta::desktop::assets
