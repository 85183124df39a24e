/*
 * Serves assets, commands and dialog answers over loopback HTTP to the holder of a token. start
 * launches a thread that binds, reports the outcome through a promise and runs the GLib loop. A
 * request passes on_headers, which refuses it or begins counting its body, then on_chunk as the
 * body arrives, then on_request once it is complete. Commands are paused and may be answered from
 * another thread, so their responses hop back to the server's context before they touch the
 * message. The token, port and host text are settled before the loop runs and are only read
 * afterwards.
 */
#include "desktop/harness/http_server.hpp"

#include <openssl/crypto.h>
#include <openssl/rand.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <functional>
#include <future>
#include <memory>

#include <fmt/format.h>

#include "desktop/assets/ipc_response.hpp"
#include "desktop/assets/pieced_answer.hpp"
#include "desktop/assets/packed_answer.hpp"
#include "desktop/assets/request_bound.hpp"
#include "desktop/harness/protocol.hpp"

namespace korvanta::desktop::harness {
namespace {

constexpr std::string_view kCookie = "korvanta_token";
constexpr std::string_view kDialogPath = "/harness/dialog";
// The message's assets::RequestHold: what its body holds of the bound shared by the requests read at once.
constexpr const char* kHoldKey = "korvanta-request-hold";

std::string_view trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

// The sizes are compared first because CRYPTO_memcmp reads the same length from both sides. Its
// running time does not depend on where the contents differ, unlike an ordinary string comparison.
bool same_secret(std::string_view a, std::string_view b) {
  return a.size() == b.size() && CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

// The value of `name` in a "k=v; k2=v2" cookie list.
std::optional<std::string_view> cookie_value(std::string_view list, std::string_view name) {
  while (!list.empty()) {
    const std::size_t end = list.find(';');
    // For "a=1; korvanta_token=ab" the first pass sees "a=1" and leaves " korvanta_token=ab",
    // whose leading space trim removes. The first item with the name wins, and an item without '='
    // is skipped.
    const std::string_view item = trim(list.substr(0, end));
    list = end == std::string_view::npos ? std::string_view() : list.substr(end + 1);
    const std::size_t eq = item.find('=');
    if (eq != std::string_view::npos && item.substr(0, eq) == name) return item.substr(eq + 1);
  }
  return std::nullopt;
}

// Gives 48 lowercase hex digits for 24 random bytes, each byte padded to two digits (10 becomes
// "0a"). An empty result means the random source failed, and start then gives up.
std::string random_token() {
  std::array<unsigned char, 24> bytes{};
  if (RAND_bytes(bytes.data(), static_cast<int>(bytes.size())) != 1) return {};
  std::string token;
  for (unsigned char b : bytes) token += fmt::format("{:02x}", b);
  return token;
}

// A header as one value: repeated headers come joined, so a second Host or token never passes.
std::optional<std::string> header(SoupServerMessage* message, const char* name) {
  const char* value = soup_message_headers_get_list(soup_server_message_get_request_headers(message), name);
  if (value == nullptr) return std::nullopt;
  return std::string(value);
}

std::string_view method_of(SoupServerMessage* message) {
  const char* method = soup_server_message_get_method(message);
  return method != nullptr ? method : "";
}

// The first page load, the one request that may carry the token in its query.
bool first_page_load(SoupServerMessage* message, std::string_view path, GHashTable* query) {
  return method_of(message) == "GET" && (path == "/" || path == "/index.html") && query != nullptr &&
         g_hash_table_contains(query, "token");
}

void send_response(SoupServerMessage* message, const assets::WebResponse& response) {
  soup_server_message_set_status(message, static_cast<guint>(response.status), nullptr);
  SoupMessageHeaders* headers = soup_server_message_get_response_headers(message);
  // Replacing means that a name listed twice in response.headers keeps only its last value.
  for (const auto& [name, value] : response.headers) soup_message_headers_replace(headers, name.c_str(), value.c_str());
  soup_message_headers_replace(headers, "Connection", "close");
  // The body is copied because the response may be destroyed before libsoup has written it out.
  soup_server_message_set_response(message, response.media_type.c_str(), SOUP_MEMORY_COPY, response.body.data(),
                                   response.body.size());
}

// The whole body, which the message no longer keeps.
std::string take_body(SoupServerMessage* message) {
  SoupMessageBody* request_body = soup_server_message_get_request_body(message);
  GBytes* flat = soup_message_body_flatten(request_body);
  gsize size = 0;
  const auto* data = static_cast<const char*>(g_bytes_get_data(flat, &size));
  // GLib gives a null pointer for empty bytes, which std::string must not be handed even with size
  // 0.
  std::string raw(data != nullptr ? data : "", size);
  g_bytes_unref(flat);
  // Frees the message's own copy, so a second call would find an empty body.
  soup_message_body_truncate(request_body);
  return raw;
}

// Answers at once and reads the rest of the body without keeping it.
void refuse(SoupServerMessage* message, const assets::WebResponse& response) {
  // This sets the status, which on_chunk checks to ignore the rest of the body and which keeps
  // libsoup from calling the normal handler.
  send_response(message, response);
  SoupMessageBody* body = soup_server_message_get_request_body(message);
  soup_message_body_set_accumulate(body, FALSE);
  soup_message_body_truncate(body);
}

// Finishes a paused message on the server's context, from whichever thread the answer comes.
void finish_on(GMainContext* context, SoupServerMessage* message, assets::WebResponse response) {
  // Takes over the caller's reference to the message and drops it in the destroy callback, after
  // the answer is sent. The context gets a reference of its own, since the hop may still be queued
  // when the caller has returned.
  struct Finish {
    GMainContext* context;
    SoupServerMessage* message;
    assets::WebResponse response;
  };
  g_main_context_invoke_full(
      context, G_PRIORITY_DEFAULT,
      [](gpointer data) -> gboolean {
        auto* finish = static_cast<Finish*>(data);
        send_response(finish->message, finish->response);
        // The response must be complete before this, because unpausing lets libsoup write it.
        soup_server_message_unpause(finish->message);
        return G_SOURCE_REMOVE;
      },
      new Finish{g_main_context_ref(context), message, std::move(response)},
      [](gpointer data) {
        auto* finish = static_cast<Finish*>(data);
        g_object_unref(finish->message);
        g_main_context_unref(finish->context);
        delete finish;
      });
}

// Sends a long list's pieces as they come, in one chunked body, on the server's context. The
// message is held until the body's end went out.
class ChunkedOutput final : public assets::PieceOutput {
 public:
  ChunkedOutput(GMainContext* context, SoupServerMessage* message)
      : context_(g_main_context_ref(context)), message_(SOUP_SERVER_MESSAGE(g_object_ref(message))) {}
  ~ChunkedOutput() override {
    g_object_unref(message_);
    g_main_context_unref(context_);
  }

  void begin(assets::WebResponse head) override {
    on_server([head = std::move(head)](SoupServerMessage* message) {
      soup_server_message_set_status(message, static_cast<guint>(head.status), nullptr);
      SoupMessageHeaders* headers = soup_server_message_get_response_headers(message);
      for (const auto& [name, value] : head.headers) soup_message_headers_replace(headers, name.c_str(), value.c_str());
      soup_message_headers_replace(headers, "Connection", "close");
      soup_message_headers_set_content_type(headers, head.media_type.c_str(), nullptr);
      // The total length is unknown when the head goes out, so the body is sent in chunks rather
      // than with a Content-Length.
      soup_message_headers_set_encoding(headers, SOUP_ENCODING_CHUNKED);
      append(message, head.body);
    });
  }
  void write(std::string bytes) override {
    on_server([bytes = std::move(bytes)](SoupServerMessage* message) { append(message, bytes); });
  }
  void end() override {
    on_server([](SoupServerMessage* message) {
      // Marks the end of the chunked body; without it the client would go on waiting for more
      // chunks.
      soup_message_body_complete(soup_server_message_get_response_body(message));
      soup_server_message_unpause(message);
    });
  }

 private:
  using Step = std::move_only_function<void(SoupServerMessage*)>;

  static void append(SoupServerMessage* message, const std::string& bytes) {
    if (!bytes.empty()) {
      soup_message_body_append(soup_server_message_get_response_body(message), SOUP_MEMORY_COPY, bytes.data(),
                               bytes.size());
    }
    // Unpauses even when there are no bytes, so that begin can send the headers with an empty
    // first piece. libsoup waits again when it runs out of chunks, so each later piece has to wake
    // it too.
    soup_server_message_unpause(message);
  }

  // Runs the step at once when called on the thread that is running the context, and otherwise
  // queues it there. Steps queued by one thread share a priority and so run in the order posted,
  // which keeps begin, the writes and end in sequence.
  void on_server(Step step) {
    struct Hop {
      SoupServerMessage* message;
      Step step;
    };
    g_main_context_invoke_full(
        context_, G_PRIORITY_DEFAULT,
        [](gpointer data) -> gboolean {
          auto* hop = static_cast<Hop*>(data);
          hop->step(hop->message);
          return G_SOURCE_REMOVE;
        },
        new Hop{SOUP_SERVER_MESSAGE(g_object_ref(message_)), std::move(step)},
        [](gpointer data) {
          auto* hop = static_cast<Hop*>(data);
          g_object_unref(hop->message);
          delete hop;
        });
  }

  GMainContext* context_;
  SoupServerMessage* message_;
};

}  // namespace

SystemResult<std::unique_ptr<HttpServer>> HttpServer::start(std::uint16_t port, Dispatcher& dispatcher,
                                                            DialogQueue& dialogs, assets::AssetTable assets) {
  std::string token = random_token();
  // An empty token has to stop the start, because same_secret treats two empty strings as equal.
  if (token.empty()) return std::unexpected(SystemFailure{"cannot draw a token"});
  std::unique_ptr<HttpServer> server(new HttpServer(std::move(token), dispatcher, dialogs, assets));
  std::promise<SystemResult<std::uint16_t>> bound;
  auto listening = bound.get_future();
  server->thread_ = std::thread([self = server.get(), port, &bound] {
    // Makes this context the thread's default, so that GLib's asynchronous work started on this
    // thread reports to the loop below and not to the process's global context.
    g_main_context_push_thread_default(self->context_);
    auto result = self->listen(port);
    const bool serving = result.has_value();
    // start blocks on this value, so port_ and own_host_, written in listen, are ready before any
    // caller can ask for start_url.
    bound.set_value(std::move(result));
    if (serving) g_main_loop_run(self->loop_);
    // Runs after a failed bind as well as after the loop ends, so the libsoup server is released
    // on the thread that created it.
    self->close();
    g_main_context_pop_thread_default(self->context_);
  });
  auto result = listening.get();
  if (!result) {
    // The thread has to finish before the server is destroyed, since it still uses self; after
    // this join the destructor finds nothing left to stop.
    server->thread_.join();
    return std::unexpected(std::move(result).error());
  }
  return server;
}

HttpServer::HttpServer(std::string token, Dispatcher& dispatcher, DialogQueue& dialogs, assets::AssetTable assets)
    : token_(std::move(token)),
      dispatcher_(dispatcher),
      dialogs_(dialogs),
      assets_(assets),
      context_(g_main_context_new()),
      loop_(g_main_loop_new(context_, FALSE)) {}

HttpServer::~HttpServer() {
  // After wait or a failed start the thread is already joined, and only the loop and the context
  // are left to release.
  if (thread_.joinable()) {
    g_main_context_invoke(
        context_,
        [](gpointer loop) -> gboolean {
          g_main_loop_quit(static_cast<GMainLoop*>(loop));
          return G_SOURCE_REMOVE;
        },
        loop_);
    thread_.join();
  }
  g_main_loop_unref(loop_);
  g_main_context_unref(context_);
}

std::string HttpServer::start_url() const { return fmt::format("http://{}/?token={}", own_host_, token_); }

void HttpServer::wait() {
  if (thread_.joinable()) thread_.join();
}

SystemResult<std::uint16_t> HttpServer::listen(std::uint16_t port) {
  server_ = soup_server_new(nullptr, nullptr);
  // The early handler runs once the headers are in, before the body is read; the null path makes
  // both handlers cover every path.
  soup_server_add_early_handler(
      server_, nullptr,
      [](SoupServer*, SoupServerMessage* message, const char* path, GHashTable* query, gpointer self) {
        static_cast<HttpServer*>(self)->on_headers(message, path, query);
      },
      this, nullptr);
  soup_server_add_handler(
      server_, nullptr,
      [](SoupServer*, SoupServerMessage* message, const char* path, GHashTable* query, gpointer self) {
        static_cast<HttpServer*>(self)->on_request(message, path, query);
      },
      this, nullptr);
  auto listener = LoopbackListener::open(
      port, context_, [this](GSocketConnection* connection, GSocketAddress* local, GSocketAddress* remote) {
        GError* error = nullptr;
        if (!soup_server_accept_iostream(server_, G_IO_STREAM(connection), local, remote, &error)) {
          g_clear_error(&error);
          // libsoup did not take the connection, so it is closed here instead of being left open
          // without an answer.
          g_io_stream_close(G_IO_STREAM(connection), nullptr, nullptr);
        }
      });
  if (!listener) return std::unexpected(std::move(listener).error());
  listener_ = std::move(*listener);
  port_ = listener_->port();
  own_host_ = fmt::format("127.0.0.1:{}", port_);
  return port_;
}

void HttpServer::close() {
  // The listener goes first, because its callback hands new connections to server_, which is
  // released next.
  listener_.reset();
  if (server_ != nullptr) {
    soup_server_disconnect(server_);
    g_object_unref(server_);
    server_ = nullptr;
  }
}

// Gives the response to refuse with, or nullopt to let the request go on. The order is host,
// origin, token, then declared length, so a caller without the token never learns about the size
// bound.
std::optional<assets::WebResponse> HttpServer::refusal(SoupServerMessage* message, const char* path,
                                                       GHashTable* query) const {
  // The request line may name a host of its own ("GET http://elsewhere/ HTTP/1.1"); it must agree.
  GUri* uri = soup_server_message_get_uri(message);
  const bool own_uri = uri != nullptr && g_strcmp0(g_uri_get_host(uri), "127.0.0.1") == 0 && g_uri_get_port(uri) == port_;
  // A missing Host differs from own_host_ and is refused too. The match is textual: on port 8080
  // "localhost:8080" fails, although it may reach the same server.
  if (header(message, "Host") != own_host_ || !own_uri) return assets::text_response(403, "forbidden: foreign host");
  if (auto origin = header(message, "Origin"); origin && *origin != "http://" + own_host_) {
    return assets::text_response(403, "forbidden: foreign origin");
  }

  bool authorised = false;
  if (auto value = header(message, "X-Korvanta-Token")) authorised = same_secret(*value, token_);
  // The cookie is consulted when the header did not match, so a wrong header does not spoil a good
  // cookie.
  if (auto cookies = header(message, "Cookie"); cookies && !authorised) {
    auto value = cookie_value(*cookies, kCookie);
    authorised = value && same_secret(*value, token_);
  }
  if (!authorised && first_page_load(message, path, query)) {
    authorised = same_secret(static_cast<const char*>(g_hash_table_lookup(query, "token")), token_);
  }
  if (!authorised) return assets::text_response(403, "forbidden: no token");

  SoupMessageHeaders* headers = soup_server_message_get_request_headers(message);
  // A body of exactly max_request_bytes passes. A chunked body declares no length and skips this
  // test; on_chunk counts it instead.
  if (soup_message_headers_get_encoding(headers) == SOUP_ENCODING_CONTENT_LENGTH &&
      static_cast<std::uint64_t>(soup_message_headers_get_content_length(headers)) > assets::max_request_bytes) {
    return assets::refusal_response(assets::RequestRefusal::too_large);
  }
  return std::nullopt;
}

void HttpServer::on_headers(SoupServerMessage* message, const char* path, GHashTable* query) {
  if (auto refused = refusal(message, path, query)) {
    refuse(message, *refused);
    return;
  }
  // Reached only by requests that passed every check in refusal.
  listener_->let_in(soup_server_message_get_remote_address(message));
  // The body is counted as it comes, a declared length or none, until the message is done with.
  g_object_set_data_full(G_OBJECT(message), kHoldKey, new assets::RequestHold,
                         [](gpointer hold) { delete static_cast<assets::RequestHold*>(hold); });
  // Connected after the hold is attached, because on_chunk uses the hold without testing for its
  // absence. A refused request gets neither.
  g_signal_connect(message, "got-chunk", G_CALLBACK(+[](SoupServerMessage* m, GBytes* chunk, gpointer self) {
                     static_cast<HttpServer*>(self)->on_chunk(m, chunk);
                   }),
                   this);
}

void HttpServer::on_chunk(SoupServerMessage* message, GBytes* chunk) {
  // A status is already set once the request has been refused, so the chunks still arriving are
  // neither counted nor answered again.
  if (soup_server_message_get_status(message) != 0) return;
  auto* hold = static_cast<assets::RequestHold*>(g_object_get_data(G_OBJECT(message), kHoldKey));
  if (auto refused = hold->take(g_bytes_get_size(chunk))) {
    refuse(message, assets::refusal_response(*refused));
    // Given back after refuse has dropped the body, so the shared bound stops counting bytes that
    // are no longer kept.
    hold->release();
  }
}

void HttpServer::on_request(SoupServerMessage* message, const char* path_text, GHashTable* query) {
  const std::string_view path = path_text;
  const std::string_view method = method_of(message);
  // Command paths are matched first, then the dialog path, and whatever remains is looked up as an
  // asset. An unknown command path is 404 whatever its method; a valid one with a method other
  // than POST is 405.
  if (path.starts_with(assets::ipc_prefix)) {
    const auto name = assets::ipc_command_name(path);
    if (!name) {
      send_response(message, assets::text_response(404, "not found"));
    } else if (method != "POST") {
      send_response(message, assets::text_response(405, "method not allowed"));
    } else {
      dispatch(message, *name);
    }
    return;
  }
  if (path == kDialogPath) {
    if (method != "POST") {
      send_response(message, assets::text_response(405, "method not allowed"));
    } else {
      queue_dialog(message);
    }
    return;
  }

  if (method != "GET" && method != "HEAD") {
    send_response(message, assets::text_response(405, "method not allowed"));
    return;
  }
  assets::WebResponse response = assets::asset_response(assets_, path);
  // Sets the cookie on the page load that carried the token in its query, so the page's later
  // requests can pass refusal without repeating it.
  if (first_page_load(message, path, query)) {
    response.headers.emplace_back("Set-Cookie", fmt::format("{}={}; Path=/; HttpOnly; SameSite=Strict", kCookie, token_));
  }
  send_response(message, response);
}

void HttpServer::dispatch(SoupServerMessage* message, std::string_view command) {
  const auto media_type = header(message, "Content-Type");
  const bool packed = assets::accepts_packed(header(message, assets::accept_packed_header.data()).value_or(""));
  const bool pieces = assets::accepts_pieces(header(message, assets::accept_pieces_header.data()).value_or(""));
  // Paused until the answer: a refused body and a synchronous command answer within
  // dispatch_request, on this thread; an asynchronous one later, from a worker.
  soup_server_message_pause(message);
  // This reference belongs to the answer callback: finish_on takes it over, or the callback drops
  // it when there is no response left to send.
  g_object_ref(message);
  auto pieced = std::make_shared<assets::PiecedAnswer>(packed, std::make_unique<ChunkedOutput>(context_, message));
  // A raw pointer into the object that the answer callback owns, taken before the shared pointer
  // is moved there; it is valid only while that callback is alive.
  AnswerPieces* taker = pieces ? pieced.get() : nullptr;
  dispatcher_.dispatch_request(
      command, [&] { return assets::ipc_body(media_type.value_or(""), take_body(message)); },
      [context = context_, message, pieced = std::move(pieced)](Answer answer) {
        // Packed where the answer comes, a worker's thread for a long list.
        if (auto response = pieced->finish(assets::ipc_response(answer))) {
          finish_on(context, message, std::move(*response));
        } else {
          // ChunkedOutput and its queued steps hold references of their own, so dropping this one
          // does not cut off pieces still waiting to go out.
          g_object_unref(message);
        }
      },
      taker);
}

std::optional<std::uint16_t> parse_port(std::string_view text) {
  // At most five digits keeps the value at 99999 or below, so stoul cannot overflow. "0" and
  // "00080" are accepted, as 0 and 80; "+80", " 80" and an empty text are refused.
  if (text.empty() || text.size() > 5 || !std::all_of(text.begin(), text.end(), ::isdigit)) return std::nullopt;
  const unsigned long value = std::stoul(std::string(text));
  if (value > 65535) return std::nullopt;
  return static_cast<std::uint16_t>(value);
}

void HttpServer::queue_dialog(SoupServerMessage* message) {
  assets::WebResponse response;
  // Every path but a successful push keeps this status.
  response.status = 400;
  response.media_type = "application/json";
  // Two layers of failure come back: the outer one is answered through answer_line, while an inner
  // InvalidRequest is treated like a refusal by push and goes through dialog_answer_line.
  auto answer = read_request("request", [&] { return read_json(take_body(message)); });
  if (!answer) {
    response.body = answer_line(answer.error());
  } else {
    const auto queued =
        *answer ? dialogs_.push(**answer) : Expected<void, InvalidRequest>(std::unexpected((*answer).error()));
    if (queued) response.status = 200;
    response.body = dialog_answer_line(queued);
  }
  send_response(message, response);
}

int run_http_mode(Dispatcher& dispatcher, DialogQueue& dialogs, std::uint16_t port, std::ostream& out) {
  auto server = HttpServer::start(port, dispatcher, dialogs, assets::embedded_asset_table());
  if (!server) {
    std::fprintf(stderr, "korvanta-harness: %s\n", server.error().text.c_str());
    return 1;
  }
  // Printed once start has returned, so the port is already listening when a test reads the line.
  // On a failed start nothing is written to `out`, and the reason goes to standard error.
  out << (*server)->start_url() << '\n' << std::flush;
  (*server)->wait();
  return 0;
}

}  // namespace korvanta::desktop::harness
