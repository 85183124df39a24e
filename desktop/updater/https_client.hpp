// The updater's only way onto the network: libcurl restricted to https, redirects included, with
// the server's certificate and host name verified against the system's store or a given file.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>

#include "base/system_failure.hpp"

namespace korvanta::desktop::updater {

struct HttpsResponse {
  long status = 0;
  std::string body;
};

class HttpsClient {
 public:
  explicit HttpsClient(std::optional<std::filesystem::path> ca_file) : ca_file_(std::move(ca_file)) {}

  // One GET after any redirects: the final status and the whole body. The error is a transfer
  // failure (unreachable, refused certificate, a redirect to plain http) in libcurl's words.
  SystemResult<HttpsResponse> get(const std::string& url) const;

  // `chunk` receives the body as it arrives, with the size the server announced (none without a
  // Content-Length); its error stops the transfer and is answered as it is.
  using Chunk = std::function<SystemResult<void>(std::span<const char> bytes, std::optional<std::uint64_t> total)>;
  // A GET whose final answer must be a success (2xx); any other status is an error.
  SystemResult<void> download(const std::string& url, const Chunk& chunk) const;

 private:
  std::optional<std::filesystem::path> ca_file_;
};

}  // namespace korvanta::desktop::updater
