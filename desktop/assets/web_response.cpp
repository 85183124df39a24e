#include "desktop/assets/web_response.hpp"

namespace korvanta::desktop::assets {

std::string content_security_policy(const AssetTable& table) {
  std::string script_src = "script-src 'self'";
  for (std::string_view digest : table.script_digests()) {
    script_src += ' ';
    script_src += digest;
  }
  return "default-src 'self'; img-src 'self' data: blob:; style-src 'self' 'unsafe-inline'; " + script_src +
         "; connect-src 'self'";
}

WebResponse text_response(int status, std::string_view text) {
  WebResponse response;
  response.status = status;
  response.media_type = "text/plain; charset=utf-8";
  response.headers.emplace_back("X-Content-Type-Options", "nosniff");
  response.body = text;
  return response;
}

WebResponse asset_response(const AssetTable& table, std::string_view path) {
  const Asset* asset = table.resolve(path);
  if (asset == nullptr) return text_response(404, "not found");
  auto bytes = decompress(*asset);
  if (!bytes) return text_response(500, "asset cannot be decoded");

  WebResponse response;
  response.media_type = asset->media_type;
  response.headers.emplace_back("X-Content-Type-Options", "nosniff");
  response.headers.emplace_back("Cache-Control", "no-cache");
  if (asset->media_type == "text/html") {
    response.headers.emplace_back("Content-Security-Policy", content_security_policy(table));
  }
  response.body = std::move(*bytes);
  return response;
}

}  // namespace korvanta::desktop::assets
