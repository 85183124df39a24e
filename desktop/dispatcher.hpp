// The single door between the front end and the back end: one table of the 100 commands, each
// row taking its arguments by their camelCase keys and calling its service. The window's scheme
// handler and the test harness both call it (dispatch_request with the body as it came, or
// dispatch with the arguments read); neither knows a command by name.
//
// The rows live with their area in desktop/commands/<area>.cpp (customers, jobs, pdr, photos,
// invoicing, email, ...), each area handing out its table through one function declared in
// desktop/commands/command_row.hpp; dispatcher.cpp only puts the areas together and runs a row.
// How to write a row, and how a write runs on `run_write_body`: command_row.hpp and body_frame.hpp.
#pragma once

#include <cstdint>
#include <exception>
#include <functional>
#include <source_location>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "base/expected.hpp"
#include "desktop/arguments.hpp"
#include "desktop/command_error.hpp"

namespace korvanta {
class AnswerPieces;
}

namespace korvanta::desktop {

class AppHandle;
class AppState;
class WorkerPool;

// A command's JSON result as text (records keep their declared key order).
struct JsonAnswer {
  std::string text;
};
// The raw body of the image commands.
struct BytesAnswer {
  std::vector<std::uint8_t> bytes;
};
// The rejection value as JSON text: a command error object (keys sorted) or, for the dispatcher's
// own refusals (unknown name, missing state, bad argument), a JSON string.
struct Rejection {
  Rejection(const CommandError& error);     // NOLINT: implicit, so a row passes a failure on as it is
  Rejection(const ArgumentError& error);    // NOLINT: likewise
  static Rejection text(std::string_view message);

  std::string json;

 private:
  Rejection() = default;
};

using Answer = std::variant<JsonAnswer, BytesAnswer, Rejection>;
using Responder = std::move_only_function<void(Answer)>;
// Takes a request's body apart (parses its JSON, copies its bytes), or answers why it cannot.
using BodyReader = std::move_only_function<Expected<Body, Rejection>()>;

class Dispatcher {
 public:
  // `state` may be null only before the set-up step has made it; commands that need it are then
  // refused with the dispatcher's missing-state text.
  Dispatcher(AppState* state, AppHandle& app, WorkerPool& pool) : state_(state), app_(app), pool_(pool) {}

  // Answers every call exactly once through `respond`, also when the command throws (a PANIC line
  // and an internal command error). A synchronous command answers before dispatch returns, on the
  // calling thread; an asynchronous one answers later, from a worker thread of the pool, so a
  // shell that must answer on its main loop hops there itself. An unknown name is answered with
  // "Command {name} not found".
  //
  // With `pieces`, a long list (Runs::pieces) runs on the pool and hands its text to `pieces` as it
  // is written; its answer is then the rest of the text (list_text.hpp). `pieces` must live until
  // `respond` is called.
  void dispatch(std::string_view name, Body body, Responder respond, AnswerPieces* pieces = nullptr);

  // The entry of a request as it arrives, its body still unread: `read` runs first, on the
  // calling thread, under read_request; its refusal is the answer; otherwise as dispatch.
  void dispatch_request(std::string_view name, BodyReader read, Responder respond, AnswerPieces* pieces = nullptr);

  // The same without the not-found answer: false for an unknown name, `respond` left untouched.
  bool invoke_handler(std::string_view name, Body& body, Responder& respond, AnswerPieces* pieces = nullptr);

 private:
  AppState* state_;
  AppHandle& app_;
  WorkerPool& pool_;
};

// What answers a throw before or inside a command: one PANIC line in the log and the internal
// command error "{subject} panicked: {payload} at {file}:{line}".
Rejection panic_rejection(std::string_view subject, std::exception_ptr exception, std::source_location caught_at);

// Runs `read()`, a step that takes a request apart before any command runs (the harness's line,
// the page's body), and answers what it throws with panic_rejection: an allocation failure while
// a huge request is parsed ends that request, not the process.
template <class Read>
auto read_request(std::string_view subject, Read&& read) -> Expected<std::invoke_result_t<Read>, Rejection> {
  try {
    return Expected<std::invoke_result_t<Read>, Rejection>(std::in_place, std::forward<Read>(read)());
  } catch (...) {
    return std::unexpected(panic_rejection(subject, std::current_exception(), std::source_location::current()));
  }
}

struct CommandInfo {
  std::string_view name;
  bool asynchronous;
};

// Every command the dispatcher knows, in table order.
std::vector<CommandInfo> command_list();

}  // namespace korvanta::desktop
