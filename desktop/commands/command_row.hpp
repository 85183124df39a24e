// A row of the command table: the command's name, the thread it answers on, and the function that
// takes its arguments and answers. Each area owns its rows in desktop/commands/<area>.cpp and hands
// them out through one function declared below; dispatcher.cpp only puts the areas together.
//
// Adding a command:
//   1. In the area's file, write the row as a function `Outcome name(Call& c)`:
//        - `c.state()` first when the command needs the application state;
//        - then every argument, in the order of its keys (`c.args.text("opId")`, `c.args.payload("data",
//          store::read_record_data<store::Customer>)`, ...): the first one that cannot be taken refuses the call;
//        - then the identifiers among them with `parse_id`, the operation id first;
//        - then the core service on the body frame (body_frame.hpp, whose table shows its steps):
//          `run_write_body` for a write, `run_read_body` for a read, `run_file_write_body` for a write
//          that makes a file, and `answer(result, writer)` with the JSON writer of the result.
//      A row is the first of at most three names on an action's way down: the row, the core service,
//      the store function. It holds no rule of its own beyond taking and parsing its arguments.
//   2. Add {"name", Runs::here, name, {its arguments}, answers<T>} (`Runs::pool` for a command that runs on
//      the worker pool) to the area's table at the end of the file, in the order the area lists its
//      commands. The arguments are those the row takes, in its order, each by its kind (`text("opId")`,
//      `record_data<store::Customer>("data")`, `payload<T>("request")`, ...), and `answers<T>` the C++ type whose JSON shape the
//      answer has (store/records/json_shape.hpp): the front end's command table is held against
//      these (desktop/frontend/tests/record_types), and the desktop tests hold every row's taking of
//      its arguments and every answer they get against them.
//   3. A new area: a file desktop/commands/<area>.cpp with its table, its function declared here and
//      named in dispatcher.cpp's list of areas.
//
//   Outcome create_customer(Call& c) {
//     AppState* state = TRY(c.state());
//     auto op_id = TRY(c.args.text("opId"));
//     auto data = TRY(c.args.payload("data", store::read_record_data<store::Customer>));
//     const Identifier op = TRY(parse_id(op_id));
//     return answer(run_write_body(*state, [&](store::Transaction& tx, const store::OperationContext& context) {
//       return core::customer_create(tx, context, op, std::move(data));
//     }), store::record_text<store::Customer>);
//   }
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "base/expected.hpp"
#include "base/json.hpp"
#include "desktop/app_handle.hpp"
#include "desktop/app_state.hpp"
#include "desktop/arguments.hpp"
#include "desktop/command_error.hpp"
#include "desktop/dispatcher.hpp"
#include "store/records/json_shape.hpp"

namespace korvanta::desktop {

using Success = std::variant<JsonAnswer, BytesAnswer>;
using Outcome = Expected<Success, Rejection>;

// One call as its row sees it.
class Call {
 public:
  Call(std::string_view command, const Body& body, AppState* state, AppHandle& app, AnswerPieces* pieces = nullptr)
      : args(command, body), command_(command), state_(state), app_(app), pieces_(pieces) {}

  const Arguments args;

  std::string_view command() const { return command_; }
  // The application state; before the set-up step has made it, the dispatcher's missing-state
  // refusal.
  Expected<AppState*, Rejection> state() const;
  AppHandle& app() const { return app_; }
  // Where a long list's answer goes in pieces as it is written, when the transport takes it so
  // (list_text.hpp); null when it takes the answer whole.
  AnswerPieces* pieces() const { return pieces_; }

 private:
  std::string_view command_;
  AppState* state_;
  AppHandle& app_;
  AnswerPieces* pieces_;
};

// `here`: on the calling thread, answered before dispatch returns; `pool`: on the worker pool;
// `pieces`: a long list, here when its answer is taken whole, and on the pool when the transport
// takes it in pieces, so that they go out while the rows are still being read.
enum class Runs : std::uint8_t { here, pool, pieces };

// How a row takes one argument: the accessors of Arguments, one kind each.
enum class ArgumentKind : std::uint8_t {
  text,
  optional_text,
  flag,
  version,
  optional_version,
  u32,
  date,
  payload,
  optional_payload,
};

// One argument of a row as the page sends it: its key, its kind and, for a payload, the shape of
// the JSON its reader takes.
struct ArgumentShape {
  std::string_view key;
  ArgumentKind kind = ArgumentKind::text;
  store::ShapeOf payload = nullptr;
};

constexpr ArgumentShape text(std::string_view key) { return {key, ArgumentKind::text}; }
constexpr ArgumentShape optional_text(std::string_view key) { return {key, ArgumentKind::optional_text}; }
constexpr ArgumentShape flag(std::string_view key) { return {key, ArgumentKind::flag}; }
constexpr ArgumentShape version(std::string_view key) { return {key, ArgumentKind::version}; }
constexpr ArgumentShape optional_version(std::string_view key) { return {key, ArgumentKind::optional_version}; }
constexpr ArgumentShape u32(std::string_view key) { return {key, ArgumentKind::u32}; }
constexpr ArgumentShape date(std::string_view key) { return {key, ArgumentKind::date}; }
template <class T>
constexpr ArgumentShape payload(std::string_view key) {
  return {key, ArgumentKind::payload, store::shape_of<T>};
}
template <class T>
constexpr ArgumentShape optional_payload(std::string_view key) {
  return {key, ArgumentKind::optional_payload, store::shape_of<T>};
}
// The `data` argument of a record's create or update (store::read_record_data).
template <store::FieldRecord R>
constexpr ArgumentShape record_data(std::string_view key) {
  return {key, ArgumentKind::payload, store::shape_of<store::RecordData<R>>};
}

// A row's arguments in the order it takes them; no row takes more than four.
class ArgumentList {
 public:
  constexpr ArgumentList() = default;
  template <class... Shapes>
    requires(std::is_same_v<Shapes, ArgumentShape> && ...)
  constexpr ArgumentList(Shapes... shapes)  // NOLINT: a row writes its arguments as a braced list
      : items_{shapes...}, count_(sizeof...(Shapes)) {
    static_assert(sizeof...(Shapes) <= kCapacity, "a row takes at most four arguments; widen the list");
  }
  std::span<const ArgumentShape> items() const { return {items_.data(), count_}; }

 private:
  static constexpr std::size_t kCapacity = 4;
  std::array<ArgumentShape, kCapacity> items_{};
  std::size_t count_ = 0;
};

// The answers that are no JSON value of a type: the raw bytes of an image, and JSON null.
inline OrderedJson bytes_shape(store::ShapeCatalogue& /*catalogue*/) { return "bytes"; }
inline OrderedJson null_shape(store::ShapeCatalogue& /*catalogue*/) { return "null"; }

// The shape of a row's answer: the JSON of a T, bytes or null.
template <class T>
inline constexpr store::ShapeOf answers = store::shape_of<T>;
inline constexpr store::ShapeOf answers_bytes = bytes_shape;
inline constexpr store::ShapeOf answers_null = null_shape;

struct CommandRow {
  std::string_view name;
  Runs runs;
  Outcome (*run)(Call&);
  ArgumentList args;
  store::ShapeOf answer;
};

using CommandRows = std::span<const CommandRow>;

// Every row of every area, in table order.
CommandRows all_command_rows();

// ---- Answers --------------------------------------------------------------------------------

// The JSON text `write` makes of a result, or its command error.
template <class T, class Write>
Outcome answer(Expected<T, CommandError> result, Write&& write) {
  if (!result) return std::unexpected(Rejection(result.error()));
  return JsonAnswer{std::forward<Write>(write)(*result)};
}

// JSON text the core wrote itself (the long lists, written as their rows are read).
inline Outcome answer_text(Expected<std::string, CommandError> result) {
  if (!result) return std::unexpected(Rejection(result.error()));
  return JsonAnswer{std::move(*result)};
}

// Bytes as the raw body of the answer (images, thumbnails), never as JSON.
inline Outcome answer_bytes(Expected<std::string, CommandError> result) {
  if (!result) return std::unexpected(Rejection(result.error()));
  return BytesAnswer{std::vector<std::uint8_t>(result->begin(), result->end())};
}

// A setting's new version, as a bare JSON integer.
inline std::string setting_version_text(const std::uint64_t& version) { return std::to_string(version); }

// A command whose result is nothing: JSON null.
inline Outcome answer(Expected<void, CommandError> result) {
  if (!result) return std::unexpected(Rejection(result.error()));
  return JsonAnswer{"null"};
}

// ---- The areas, in table order --------------------------------------------------------------

CommandRows customer_rows();
CommandRows employee_rows();
CommandRows vehicle_rows();
CommandRows job_rows();
CommandRows pdr_rows();
CommandRows photo_rows();
CommandRows case_document_rows();
CommandRows invoicing_rows();
CommandRows payment_rows();
CommandRows reminder_rows();
CommandRows system_rows();
CommandRows email_rows();
CommandRows statistics_rows();
CommandRows accounting_rows();
CommandRows backup_rows();
CommandRows update_rows();

}  // namespace korvanta::desktop
