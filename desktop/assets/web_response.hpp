// What the application's origin answers, the same for the window's korvanta:// scheme and for
// the harness's loopback HTTP server: the embedded assets with their policy header.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "desktop/assets/asset_table.hpp"

namespace korvanta::desktop::assets {

struct WebResponse {
  int status = 200;
  std::string media_type;
  std::vector<std::pair<std::string, std::string>> headers;  // besides Content-Type
  std::string body;
};

// The policy every HTML answer carries: everything from the own origin, images also from data:
// and blob:, inline styles but no inline scripts, connections only to the own origin.
std::string content_security_policy(const AssetTable& table);

// The answer to a GET of `path` (without query or fragment), decompressed, with its media type.
WebResponse asset_response(const AssetTable& table, std::string_view path);

inline constexpr std::string_view ipc_prefix = "/ipc/";

// The command named by a request path "/ipc/<command>", or none when the path is not of that
// form (names are lower snake case, as in the command table).
std::optional<std::string_view> ipc_command_name(std::string_view path);

// A short plain-text answer for refusals (404, 405, 403 ...).
WebResponse text_response(int status, std::string_view text);

// An answer to POST /ipc/<command>: never cached, never sniffed.
WebResponse ipc_answer(int status, std::string_view media_type, std::string body);

}  // namespace korvanta::desktop::assets
