// The single door between the front end and the back end: one table of the 100 commands, each
// row taking its arguments by their camelCase keys and calling its service. The window's scheme
// handler and the test harness both call dispatch(); neither knows a command by name.
//
// The rows live with their area in desktop/commands/<area>.cpp (customers, jobs, pdr, photos,
// invoicing, email, ...), each area handing out its table through one function declared in
// desktop/commands/command_row.hpp; dispatcher.cpp only puts the areas together and runs a row.
// How to write a row, and how a write runs on `run_write_body`: command_row.hpp and body_frame.hpp.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "desktop/arguments.hpp"
#include "desktop/command_error.hpp"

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
  void dispatch(std::string_view name, Body body, Responder respond);

  // The same without the not-found answer: false for an unknown name, `respond` left untouched.
  bool invoke_handler(std::string_view name, Body& body, Responder& respond);

 private:
  AppState* state_;
  AppHandle& app_;
  WorkerPool& pool_;
};

struct CommandInfo {
  std::string_view name;
  bool asynchronous;
};

// Every command the dispatcher knows, in table order.
std::vector<CommandInfo> command_list();

}  // namespace korvanta::desktop
