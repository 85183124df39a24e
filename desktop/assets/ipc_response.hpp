// The HTTP form of a command's answer, the same for the window and the harness's HTTP mode:
// 200 with the JSON result, 200 with the raw bytes of a byte command, 400 with the rejection
// value (a command error object, or a JSON string for the dispatcher's own refusals).
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <utility>

#include "base/expected.hpp"
#include "desktop/assets/web_response.hpp"
#include "desktop/dispatcher.hpp"

namespace korvanta::desktop::assets {

WebResponse ipc_response(const Answer& answer);

// The body as the dispatcher takes it: JSON arguments when the page sent JSON (an empty body
// meaning no arguments, {}), the raw bytes for any other media type. JSON that cannot be read is
// refused with the reader's reason.
Expected<Body, Rejection> ipc_body(std::string_view media_type, std::string raw);

// A request of the window's page through the dispatcher, its answer handed to `done` in its HTTP
// form.
inline void dispatch_ipc(Dispatcher& dispatcher, std::string_view command, std::string_view media_type,
                         std::string body, AnswerPieces* pieces, std::move_only_function<void(WebResponse)> done) {
  dispatcher.dispatch_request(
      command, [&] { return ipc_body(media_type, std::move(body)); },
      [done = std::move(done)](Answer answer) mutable { done(ipc_response(answer)); }, pieces);
}

}  // namespace korvanta::desktop::assets
