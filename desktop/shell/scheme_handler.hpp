// The application's origin korvanta://localhost/ inside the window: GET answers the embedded
// assets, POST /ipc/<command> hands the body to the command layer and answers its result. A body
// past assets::max_request_bytes (16 MiB, request_bound.hpp), or one that would take the requests
// read at once past it together, is answered 400 with the refusal's text and not read further. Every
// call of WebKit happens on the main loop; an answer that arrives on a worker thread is carried
// back there, the request kept alive by a reference until it is finished. A long JSON result goes
// packed to a page that asks for it (packed_answer.hpp).
#pragma once

#include <webkit2/webkit2.h>

#include <functional>
#include <string>
#include <string_view>

#include "desktop/assets/asset_table.hpp"
#include "base/list_text.hpp"
#include "desktop/assets/web_response.hpp"

namespace korvanta::desktop::shell {

inline constexpr std::string_view app_scheme = "korvanta";
inline constexpr std::string_view app_origin = "korvanta://localhost";
inline constexpr std::string_view app_start_uri = "korvanta://localhost/";

using WebResponder = std::move_only_function<void(assets::WebResponse)>;
// Runs one command: its name, the request's media type ("" when none was sent), the body as sent,
// where a long list's answer goes in pieces (null when the page takes it whole; it lives until
// `done` is called), and the responder, which may be called on any thread, exactly once.
using IpcHandler = std::function<void(std::string_view command, std::string_view media_type, std::string body,
                                      AnswerPieces* pieces, WebResponder done)>;

class SchemeHandler {
 public:
  explicit SchemeHandler(assets::AssetTable assets) : assets_(assets) {}
  SchemeHandler(const SchemeHandler&) = delete;
  SchemeHandler& operator=(const SchemeHandler&) = delete;

  // Registers the scheme on the context as secure and CORS-enabled, so that the page's module
  // scripts and its fetch() calls to its own origin are allowed. The handler must outlive it.
  void register_on(WebKitWebContext* context);

  // The command layer, set by the set-up step before the page is loaded; until then every command
  // is answered 503.
  void set_ipc(IpcHandler ipc) { ipc_ = std::move(ipc); }

  void handle(WebKitURISchemeRequest* request);

 private:
  void handle_ipc(WebKitURISchemeRequest* request, std::string_view method, std::string_view path);

  assets::AssetTable assets_;
  IpcHandler ipc_;
};

// Finishes the request with the response: status, media type, headers and body. Main loop only.
void finish_request(WebKitURISchemeRequest* request, assets::WebResponse response);
// The same with the body read from `body` (`length` bytes, -1 when not known before its end).
void finish_with_stream(WebKitURISchemeRequest* request, const assets::WebResponse& head, GInputStream* body,
                        gint64 length);

}  // namespace korvanta::desktop::shell
