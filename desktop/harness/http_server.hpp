// The harness's loopback HTTP mode, for browser tests: the embedded front end and
// POST /ipc/<command> on 127.0.0.1 only, with the window's answers and policy header.
//
// Only the test that started the harness may talk to it: a request must carry the fresh token
// (header X-Korvanta-Token, or the cookie korvanta_token that the first page load sets from its
// ?token= query), must name this server's own address as Host (no DNS rebinding), and, when it
// has an Origin, must come from this server's own origin. Anything else is answered 403.
#pragma once

#include <cstdint>
#include <expected>
#include <map>
#include <mutex>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>

#include "desktop/assets/asset_table.hpp"
#include "desktop/assets/web_response.hpp"
#include "desktop/dispatcher.hpp"

namespace korvanta::desktop::harness {

struct HttpRequest {
  std::string method;
  std::string path;   // without the query
  std::string query;  // without the "?"
  std::map<std::string, std::string> headers;  // names in lower case
  std::string body;

  std::optional<std::string_view> header(std::string_view name) const;
};

class HttpServer {
 public:
  // Binds 127.0.0.1:port (0 picks a free port) and draws the token.
  static std::expected<HttpServer, std::string> bind(std::uint16_t port, Dispatcher& dispatcher,
                                                     assets::AssetTable assets);
  HttpServer(HttpServer&& other) noexcept;
  HttpServer(const HttpServer&) = delete;
  HttpServer& operator=(const HttpServer&) = delete;
  HttpServer& operator=(HttpServer&&) = delete;
  ~HttpServer();

  std::uint16_t port() const { return port_; }
  const std::string& token() const { return token_; }
  // The first line the harness prints: http://127.0.0.1:PORT/?token=TOKEN
  std::string start_url() const;

  // Serves until the process ends: one thread per connection, one request per connection.
  void serve();

  // The answer to one parsed request (the checks, then assets or a command). Synchronous
  // commands run one at a time, as on the window's main loop; this call waits for the answer.
  assets::WebResponse answer(const HttpRequest& request);

 private:
  HttpServer(int fd, std::uint16_t port, std::string token, Dispatcher& dispatcher, assets::AssetTable assets);
  void handle_connection(int fd);
  bool authorised(const HttpRequest& request) const;

  int listen_fd_;
  std::uint16_t port_;
  std::string token_;
  Dispatcher& dispatcher_;
  assets::AssetTable assets_;
  std::mutex dispatch_mutex_;
};

// PORT of --http: 0 to 65535, digits only.
std::optional<std::uint16_t> parse_port(std::string_view text);

// Binds, prints the start URL as the first line of `out`, and serves until the process ends.
// Answers the exit code when the port cannot be bound.
int run_http_mode(Dispatcher& dispatcher, std::uint16_t port, std::ostream& out);

// Reads one request from a connected socket; none when the bytes are not a request we take.
std::expected<HttpRequest, int> read_http_request(int fd);

// The response's bytes on the wire, with Content-Length and Connection: close.
std::string serialise_http_response(const assets::WebResponse& response);

}  // namespace korvanta::desktop::harness
