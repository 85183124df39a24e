// The harness's loopback HTTP mode, for browser tests: the embedded front end and
// POST /ipc/<command> on 127.0.0.1 only, with the window's answers and policy header, served by
// libsoup's server on a thread and main context of its own. POST /harness/dialog queues the answer
// to the next file dialog (the body is the ANSWER of dialog_queue.hpp), answered as the line
// protocol answers it: 200 {"ok":null}, or 400 {"error":"invalid harness request: ..."}.
//
// Only the test that started the harness may talk to it: a request must carry the fresh token
// (header X-Korvanta-Token, or the cookie korvanta_token that the first page load, GET / or
// /index.html, sets from its ?token= query), must name this server's own address as Host (no DNS
// rebinding), and, when it has an Origin, must come from this server's own origin. Anything else
// is answered 403, decided from the headers alone: the body of a refused request is read past and
// dropped, never kept. A body past the bound of request_bound.hpp, by its declared length or as it
// comes, or one that would take the requests read at once past it together, is refused the same
// way, with 400 and the refusal's text.
//
// Each connection carries one request and is closed after its answer. Commands reach the same
// dispatcher as in the window; an asynchronous one finishes its request back on the server's
// context. A long JSON result goes packed to a page that asks for it, as in the window
// (packed_answer.hpp).
#pragma once

#include <libsoup/soup.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <thread>

#include "base/system_failure.hpp"
#include "desktop/assets/asset_table.hpp"
#include "desktop/assets/web_response.hpp"
#include "desktop/dispatcher.hpp"
#include "desktop/harness/dialog_queue.hpp"
#include "desktop/harness/loopback_listener.hpp"

namespace korvanta::desktop::harness {

class HttpServer {
 public:
  // Starts the server's thread, which binds 127.0.0.1:port (0 picks a free port); answers once it
  // listens, or why it cannot.
  static SystemResult<std::unique_ptr<HttpServer>> start(std::uint16_t port, Dispatcher& dispatcher,
                                                         DialogQueue& dialogs, assets::AssetTable assets);
  HttpServer(const HttpServer&) = delete;
  HttpServer& operator=(const HttpServer&) = delete;
  // Stops the server's loop and joins its thread.
  ~HttpServer();

  std::uint16_t port() const { return port_; }
  // The first line the harness prints: http://127.0.0.1:PORT/?token=TOKEN
  std::string start_url() const;

  // Blocks while the server runs (until the process ends).
  void wait();

 private:
  HttpServer(std::string token, Dispatcher& dispatcher, DialogQueue& dialogs, assets::AssetTable assets);
  SystemResult<std::uint16_t> listen(std::uint16_t port);
  void close();

  // libsoup's callbacks, on the server's thread: the checks once the headers are in, the answer
  // once the body is.
  void on_headers(SoupServerMessage* message, const char* path, GHashTable* query);
  void on_chunk(SoupServerMessage* message, GBytes* chunk);
  void on_request(SoupServerMessage* message, const char* path, GHashTable* query);
  std::optional<assets::WebResponse> refusal(SoupServerMessage* message, const char* path, GHashTable* query) const;
  void dispatch(SoupServerMessage* message, std::string_view command);
  void queue_dialog(SoupServerMessage* message);

  std::string token_;
  Dispatcher& dispatcher_;
  DialogQueue& dialogs_;
  assets::AssetTable assets_;
  std::uint16_t port_ = 0;
  std::string own_host_;
  GMainContext* context_;
  GMainLoop* loop_;
  SoupServer* server_ = nullptr;
  std::unique_ptr<LoopbackListener> listener_;
  std::thread thread_;
};

// PORT of --http: 0 to 65535, digits only.
std::optional<std::uint16_t> parse_port(std::string_view text);

// Starts the server, prints the start URL as the first line of `out`, and serves until the
// process ends. Answers the exit code when the port cannot be bound.
int run_http_mode(Dispatcher& dispatcher, DialogQueue& dialogs, std::uint16_t port, std::ostream& out);

}  // namespace korvanta::desktop::harness
