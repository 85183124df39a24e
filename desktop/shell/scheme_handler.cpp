/*
 * Answers the application's own URI scheme for WebKit, serving embedded assets and running the
 * page's commands. handle() sorts requests by host, path and method; a command's body is read
 * asynchronously by BodyReader and then given to ipc_ with a responder. The answer goes back whole
 * through finish_request or piece by piece through StreamOutput, and both end in
 * finish_with_stream. Commands may answer from a worker thread, so their answers hop to the main
 * loop, and references held along the way keep the request alive until then.
 */
#include "desktop/shell/scheme_handler.hpp"

#include <libsoup/soup.h>

#include <memory>
#include <string>

#include "base/expected.hpp"
#include "desktop/assets/packed_answer.hpp"
#include "desktop/assets/pieced_answer.hpp"
#include "desktop/assets/request_bound.hpp"
#include "desktop/shell/piece_stream.hpp"

namespace korvanta::desktop::shell {
namespace {

struct GObjectUnref {
  void operator()(void* object) const { g_object_unref(object); }
};
using RequestRef = std::unique_ptr<WebKitURISchemeRequest, GObjectUnref>;

// WebKit's own reference need not outlast the handler's call, so whatever answers later holds one
// from here.
RequestRef ref(WebKitURISchemeRequest* request) {
  return RequestRef(static_cast<WebKitURISchemeRequest*>(g_object_ref(request)));
}

// Finishes a request from any thread: on the main loop right away when called there, else by a
// hop through the default main context.
void finish_on_main_loop(RequestRef request, assets::WebResponse response) {
  struct Pending {
    RequestRef request;
    assets::WebResponse response;
  };
  // Freed by the destroy notification below, which GLib runs whether the function was called at
  // once or queued.
  auto* pending = new Pending{std::move(request), std::move(response)};
  g_main_context_invoke_full(
      nullptr, G_PRIORITY_DEFAULT,
      [](gpointer data) -> gboolean {
        auto* p = static_cast<Pending*>(data);
        finish_request(p->request.get(), std::move(p->response));
        return G_SOURCE_REMOVE;
      },
      pending, [](gpointer data) { delete static_cast<Pending*>(data); });
}

bool accepts_packed(SoupMessageHeaders* headers) {
  // Repeated headers of this name come joined by commas into one value; an absent header gives
  // null and counts as not accepting.
  const char* value = soup_message_headers_get_list(headers, std::string(assets::accept_packed_header).c_str());
  return value != nullptr && assets::accepts_packed(value);
}

bool accepts_pieces(SoupMessageHeaders* headers) {
  const char* value = soup_message_headers_get_list(headers, std::string(assets::accept_pieces_header).c_str());
  return value != nullptr && assets::accepts_pieces(value);
}

// A long list's pieces as the body of one answer that WebKit reads as they come: the answer is
// finished on the main loop with its first piece in the stream, and later pieces go straight into
// the stream from the worker.
class StreamOutput final : public assets::PieceOutput {
 public:
  explicit StreamOutput(RequestRef request) : request_(std::move(request)) {}

  void begin(assets::WebResponse head) override {
    // Pushed before the answer is scheduled, so the first piece precedes whatever write() adds,
    // even when the main loop has not yet made the stream.
    queue_->push(std::move(head.body));
    struct Begin {
      RequestRef request;
      assets::WebResponse head;
      std::shared_ptr<PieceQueue> queue;
    };
    // Moves the request out, so begin() can be called only once for an output.
    auto* begin = new Begin{std::move(request_), std::move(head), queue_};
    g_main_context_invoke_full(
        nullptr, G_PRIORITY_DEFAULT,
        [](gpointer data) -> gboolean {
          auto* b = static_cast<Begin*>(data);
          GInputStream* stream = piece_input_stream_new(b->queue);
          // The length is -1, meaning unknown, since the body is still growing.
          finish_with_stream(b->request.get(), b->head, stream, -1);
          g_object_unref(stream);
          return G_SOURCE_REMOVE;
        },
        begin, [](gpointer data) { delete static_cast<Begin*>(data); });
  }
  void write(std::string bytes) override { queue_->push(std::move(bytes)); }
  void end() override { queue_->end(); }

 private:
  RequestRef request_;
  std::shared_ptr<PieceQueue> queue_ = std::make_shared<PieceQueue>();
};

// A request's body as read, with what it holds of the bound shared by the requests read at once
// (request_bound.hpp): the hold goes with the answer's responder and ends with it.
struct ReadBody {
  std::string text;
  // Travels with the text so that the bytes stay counted for as long as the command is being
  // answered.
  assets::RequestHold hold;
};

// Reads the whole request body without blocking the main loop, then hands it on, or the answer
// that refuses it: unreadable, or past the bound (the rest is then never read).
class BodyReader {
 public:
  using Done = std::move_only_function<void(Expected<ReadBody, assets::WebResponse>)>;

  // Takes over the caller's reference to the stream. A request without a body calls `done` at
  // once, before start() returns; otherwise it is called from the main loop.
  static void start(GInputStream* stream, Done done) {
    if (stream == nullptr) {
      done(ReadBody{});
      return;
    }
    // The reader owns itself: it lives across the asynchronous reads and is deleted in finish(),
    // which ends the success path and both failure paths.
    auto* reader = new BodyReader(stream, std::move(done));
    reader->read_next();
  }

 private:
  BodyReader(GInputStream* stream, Done done) : stream_(stream), done_(std::move(done)) {}
  ~BodyReader() { g_object_unref(stream_); }

  void read_next() {
    g_input_stream_read_bytes_async(stream_, 64 * 1024, G_PRIORITY_DEFAULT, nullptr, &BodyReader::on_read, this);
  }

  static void on_read(GObject* source, GAsyncResult* result, gpointer data) {
    auto* self = static_cast<BodyReader*>(data);
    GError* error = nullptr;
    GBytes* chunk = g_input_stream_read_bytes_finish(G_INPUT_STREAM(source), result, &error);
    // Null means the read failed; the end of the body comes as an empty chunk instead.
    if (chunk == nullptr) {
      g_clear_error(&error);
      self->finish(std::unexpected(assets::text_response(400, soup_status_get_phrase(400))));
      return;
    }
    gsize size = 0;
    const auto* bytes = static_cast<const char*>(g_bytes_get_data(chunk, &size));
    if (size == 0) {
      g_bytes_unref(chunk);
      self->finish(std::move(self->body_));
      return;
    }
    // Counted before it is kept, so a refused chunk is never appended. A body of 150,000 bytes in
    // full reads is counted as 65,536, 65,536 and 18,928.
    if (auto refused = self->body_.hold.take(size)) {
      g_bytes_unref(chunk);
      self->finish(std::unexpected(assets::refusal_response(*refused)));
      return;
    }
    self->body_.text.append(bytes, size);
    g_bytes_unref(chunk);
    // The next read starts only after this one is dealt with, so the stream has one read pending
    // at a time and the chunks stay in order.
    self->read_next();
  }

  void finish(Expected<ReadBody, assets::WebResponse> body) {
    // The callback is moved out before the reader is deleted, and `body` is already a value of its
    // own, so neither depends on the freed object. Callers must not touch the reader after
    // finish().
    Done done = std::move(done_);
    delete this;
    done(std::move(body));
  }

  GInputStream* stream_;
  Done done_;
  ReadBody body_;
};

}  // namespace

void finish_request(WebKitURISchemeRequest* request, assets::WebResponse response) {
  // The text moves to the heap and the GBytes frees it with its last reference, so WebKit can read
  // it after this function returns, without a copy of the bytes.
  auto* body = new std::string(std::move(response.body));
  GBytes* bytes = g_bytes_new_with_free_func(body->data(), body->size(),
                                             [](gpointer data) { delete static_cast<std::string*>(data); }, body);
  GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
  finish_with_stream(request, response, stream, static_cast<gint64>(g_bytes_get_size(bytes)));
  g_object_unref(stream);
  g_bytes_unref(bytes);
}

// Leaves the caller's reference to `body` alone: the response takes its own, and callers release
// theirs afterwards. A `length` of -1 stands for a size not yet known.
void finish_with_stream(WebKitURISchemeRequest* request, const assets::WebResponse& head, GInputStream* body,
                        gint64 length) {
  WebKitURISchemeResponse* answer = webkit_uri_scheme_response_new(body, length);
  // Without a phrase of ours, WebKit sets the standard one.
  webkit_uri_scheme_response_set_status(answer, static_cast<guint>(head.status), nullptr);
  webkit_uri_scheme_response_set_content_type(answer, head.media_type.c_str());
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  soup_message_headers_replace(headers, "Content-Type", head.media_type.c_str());
  // Set after the media type and replacing by name, so a Content-Type among the answer's own
  // headers wins in this list, and of a repeated name the last value stays.
  for (const auto& [name, value] : head.headers) soup_message_headers_replace(headers, name.c_str(), value.c_str());
  webkit_uri_scheme_response_set_http_headers(answer, headers);  // takes the headers
  webkit_uri_scheme_request_finish_with_response(request, answer);
  g_object_unref(answer);
}

void SchemeHandler::register_on(WebKitWebContext* context) {
  const std::string scheme(app_scheme);
  // The context keeps a bare pointer to this handler, which must therefore outlive the requests
  // the context can still make.
  webkit_web_context_register_uri_scheme(
      context, scheme.c_str(),
      [](WebKitURISchemeRequest* request, gpointer data) { static_cast<SchemeHandler*>(data)->handle(request); },
      this, nullptr);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
  // Secure, so WebKit does not treat the page as insecure content; CORS-enabled, so the page's
  // script may send cross-origin style requests to the scheme.
  webkit_security_manager_register_uri_scheme_as_secure(security, scheme.c_str());
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme.c_str());
}

void SchemeHandler::handle(WebKitURISchemeRequest* request) {
  const char* uri_text = webkit_uri_scheme_request_get_uri(request);
  // The path keeps its percent escapes, so an encoded slash is not turned into a separator here.
  GUri* uri = g_uri_parse(uri_text, G_URI_FLAGS_ENCODED_PATH, nullptr);
  // A text that does not parse has no host and gets the same 404 as a foreign one; g_strcmp0 also
  // copes with a null host.
  const bool own_host = uri != nullptr && g_strcmp0(g_uri_get_host(uri), "localhost") == 0;
  const std::string path = uri != nullptr ? g_uri_get_path(uri) : "";
  if (uri != nullptr) g_uri_unref(uri);
  if (!own_host) {
    finish_request(request, assets::text_response(404, "not found"));
    return;
  }

  const std::string_view method = webkit_uri_scheme_request_get_http_method(request) != nullptr
                                      ? webkit_uri_scheme_request_get_http_method(request)
                                      : "GET";
  // Commands branch off before the method check below, which would refuse their POST.
  if (path.starts_with(assets::ipc_prefix)) {
    handle_ipc(request, method, path);
    return;
  }
  if (method != "GET" && method != "HEAD") {
    finish_request(request, assets::text_response(405, "method not allowed"));
    return;
  }
  finish_request(request, assets::asset_response(assets_, path));
}

// Checks in the order name, method, readiness, so an unknown command gets 404 even before set_ipc,
// and only a well-formed one gets 503. Nothing of the body is read until all three pass.
void SchemeHandler::handle_ipc(WebKitURISchemeRequest* request, std::string_view method, std::string_view path) {
  const auto name = assets::ipc_command_name(path);
  if (!name) {
    finish_request(request, assets::text_response(404, "not found"));
    return;
  }
  if (method != "POST") {
    finish_request(request, assets::text_response(405, "method not allowed"));
    return;
  }
  if (!ipc_) {
    finish_request(request, assets::text_response(503, "not ready"));
    return;
  }
  std::string media_type;
  bool packed = false;
  bool pieces = false;
  if (SoupMessageHeaders* headers = webkit_uri_scheme_request_get_http_headers(request)) {
    // Parameters are left off: "application/json; charset=utf-8" gives "application/json".
    if (const char* type = soup_message_headers_get_content_type(headers, nullptr)) media_type = type;
    packed = accepts_packed(headers);
    pieces = accepts_pieces(headers);
  }
  // The callback can run after this function has returned, so it owns a copy of the command name,
  // which is only a view into the path, and a reference to the request.
  BodyReader::start(webkit_uri_scheme_request_get_http_body(request),
                    [this, command = std::string(*name), media_type = std::move(media_type), packed, pieces,
                     keep = ref(request)](auto body) mutable {
                      if (!body) {
                        finish_request(keep.get(), std::move(body).error());
                        return;
                      }
                      // The stream output gets a reference of its own, because `keep` is still
                      // needed for an answer that comes whole.
                      auto pieced =
                          std::make_shared<assets::PiecedAnswer>(packed, std::make_unique<StreamOutput>(ref(keep.get())));
                      // Taken before `pieced` moves into the responder, since the order in which a
                      // call's arguments are evaluated is not fixed. The pointer stays valid while
                      // the responder lives; null tells the command that the page takes no pieces.
                      AnswerPieces* taker = pieces ? pieced.get() : nullptr;
                      ipc_(command, media_type, std::move(body->text), taker,
                           [keep = std::move(keep), hold = std::move(body->hold),
                            pieced = std::move(pieced)](assets::WebResponse response) mutable {
                             // Packed where the answer comes, a worker's thread for a long list.
                             if (auto whole = pieced->finish(std::move(response))) {
                               // The responder may be on a worker's thread, hence the hop. When
                               // finish() hands back nothing, no answer is sent from here.
                               finish_on_main_loop(std::move(keep), std::move(*whole));
                             }
                           });
                    });
}

}  // namespace korvanta::desktop::shell
