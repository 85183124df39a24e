/*
 * Builds the answers to page and command requests. An asset path is resolved in the table,
 * decompressed and given its headers, with a plain-text answer when either step fails; command
 * answers and their names have their own helpers.
 */
#include "desktop/assets/web_response.hpp"

#include <algorithm>

namespace korvanta::desktop::assets {

std::string content_security_policy(const AssetTable& table) {
  std::string script_src = "script-src 'self'";
  // The digests are added as the table holds them, so they must already carry their single quotes.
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

WebResponse ipc_answer(int status, std::string_view media_type, std::string body) {
  WebResponse response;
  response.status = status;
  response.media_type = media_type;
  response.headers.emplace_back("Cache-Control", "no-store");
  response.headers.emplace_back("X-Content-Type-Options", "nosniff");
  response.body = std::move(body);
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
  // no-cache allows a stored copy but has it checked again before use, while the no-store of
  // ipc_answer forbids keeping one.
  response.headers.emplace_back("Cache-Control", "no-cache");
  if (asset->media_type == "text/html") {
    response.headers.emplace_back("Content-Security-Policy", content_security_policy(table));
  }
  response.body = std::move(*bytes);
  return response;
}

// The name is a view into path, so it lasts only as long as the characters of path do.
std::optional<std::string_view> ipc_command_name(std::string_view path) {
  if (!path.starts_with(ipc_prefix)) return std::nullopt;
  const std::string_view name = path.substr(ipc_prefix.size());
  // Slashes, dots, capitals and percent signs all fail: "/ipc/list_2" gives "list_2", while
  // "/ipc/a/b" and "/ipc/" give none.
  const bool plain = !name.empty() && name.size() <= 64 && std::all_of(name.begin(), name.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
  });
  if (!plain) return std::nullopt;
  return name;
}

}  // namespace korvanta::desktop::assets
