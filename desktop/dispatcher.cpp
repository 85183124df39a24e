#include "desktop/dispatcher.hpp"

#include <algorithm>
#include <exception>
#include <vector>

#include <fmt/format.h>

#include "base/utf8.hpp"
#include "desktop/command_error_json.hpp"
#include "desktop/commands/command_row.hpp"
#include "desktop/panic_hook.hpp"
#include "desktop/worker_pool.hpp"

namespace korvanta::desktop {

Rejection::Rejection(const CommandError& error) : json(to_compact_text(command_error_value(error))) {}

Rejection::Rejection(const ArgumentError& error) : json(json_string_text(error.text)) {}

Rejection Rejection::text(std::string_view message) {
  Rejection rejection;
  rejection.json = json_string_text(message);
  return rejection;
}

Expected<AppState*, Rejection> Call::state() const {
  if (state_ == nullptr) {
    return std::unexpected(Rejection::text(fmt::format(
        "state not managed for field `state` on command `{}`: the application state must be registered "
        "before the command is used",
        command_)));
  }
  return state_;
}

namespace {

// The table: every area's rows, in the order of the areas.
const std::vector<CommandRow>& command_table() {
  static const std::vector<CommandRow> table = [] {
    std::vector<CommandRow> rows;
    for (CommandRows area : {customer_rows(), employee_rows(), vehicle_rows(), job_rows(), pdr_rows(), photo_rows(),
                             case_document_rows(), invoicing_rows(), payment_rows(), reminder_rows(), system_rows(),
                             email_rows(), statistics_rows(), accounting_rows(), backup_rows(), update_rows()}) {
      rows.insert(rows.end(), area.begin(), area.end());
    }
    return rows;
  }();
  return table;
}

// Runs the row and turns whatever it throws into a PANIC line and an internal command error, so
// that the call is still answered.
Answer run_row(const CommandRow& command, Call& call) {
  try {
    auto outcome = command.run(call);
    if (!outcome) return std::move(outcome).error();
    return std::visit([](auto&& success) -> Answer { return std::move(success); }, std::move(*outcome));
  } catch (...) {
    return panic_rejection(fmt::format("command {}", command.name), std::current_exception(),
                           std::source_location::current());
  }
}

const CommandRow* find_command(std::string_view name) {
  // Byte for byte: no case folding, no trimming, no prefix match.
  const auto& commands = command_table();
  auto it = std::ranges::find(commands, name, &CommandRow::name);
  return it == commands.end() ? nullptr : &*it;
}

}  // namespace

Rejection panic_rejection(std::string_view subject, std::exception_ptr exception, std::source_location caught_at) {
  log_panic(exception, caught_at);
  return Rejection(command_error(
      CommandErrorKind::Internal, "internal",
      fmt::format("{} panicked: {}", subject, panic_message(std::move(exception), caught_at))));
}

bool Dispatcher::invoke_handler(std::string_view name, Body& body, Responder& respond, AnswerPieces* pieces) {
  const CommandRow* command = find_command(name);
  if (command == nullptr) return false;
  if (command->runs != Runs::pieces) pieces = nullptr;
  if (command->runs == Runs::here || (command->runs == Runs::pieces && pieces == nullptr)) {
    Call call(command->name, body, state_, app_);
    respond(run_row(*command, call));
    return true;
  }
  // The arguments are taken inside the task, on the worker thread.
  pool_.submit([command, body = std::move(body), respond = std::move(respond), state = state_, app = &app_,
                pieces]() mutable {
    Call call(command->name, body, state, *app, pieces);
    Answer answer = run_row(*command, call);
    // The arguments go before the answer: what the request holds of the memory bound of the requests
    // read at once ends with its responder, and a large request must be gone by then.
    body = Body();
    respond(std::move(answer));
  });
  return true;
}

void Dispatcher::dispatch(std::string_view name, Body body, Responder respond, AnswerPieces* pieces) {
  if (!invoke_handler(name, body, respond, pieces)) {
    respond(Rejection::text(fmt::format("Command {} not found", quoted_input(name))));
  }
}

void Dispatcher::dispatch_request(std::string_view name, BodyReader read, Responder respond, AnswerPieces* pieces) {
  auto body = read_request(fmt::format("command {}", quoted_input(name)), read);
  if (!body) {
    respond(std::move(body).error());
  } else if (!*body) {
    respond(std::move(*body).error());
  } else {
    dispatch(name, std::move(**body), std::move(respond), pieces);
  }
}

CommandRows all_command_rows() { return command_table(); }

std::vector<CommandInfo> command_list() {
  std::vector<CommandInfo> list;
  list.reserve(command_table().size());
  for (const auto& command : command_table()) list.push_back({command.name, command.runs == Runs::pool});
  return list;
}

}  // namespace korvanta::desktop
