#include "desktop/harness/stdin_mode.hpp"

#include <future>
#include <string>

#include "desktop/harness/protocol.hpp"

namespace korvanta::desktop::harness {

namespace {

std::string answer_to(Dispatcher& dispatcher, DialogQueue& dialogs, Request request) {
  if (auto* dialog = std::get_if<DialogRequest>(&request)) {
    return dialog_answer_line(dialogs.push(dialog->answer));
  }
  auto& command = std::get<CommandRequest>(request);
  std::promise<Answer> answered;
  auto answer = answered.get_future();
  dispatcher.dispatch(command.command, std::move(command.body),
                      [&answered](Answer a) { answered.set_value(std::move(a)); });
  return answer_line(answer.get());
}

std::string answer_line_to(Dispatcher& dispatcher, DialogQueue& dialogs, const std::string& line) {
  auto request = read_request("request", [&] { return parse_request(line); });
  if (!request) return answer_line(std::move(request).error());
  return *request ? answer_to(dispatcher, dialogs, std::move(**request)) : invalid_request_line(request->error());
}

}  // namespace

void run_stdin_mode(Dispatcher& dispatcher, DialogQueue& dialogs, std::istream& in, std::ostream& out) {
  std::string line;
  while (std::getline(in, line)) {
    if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
    out << answer_line_to(dispatcher, dialogs, line) << '\n' << std::flush;
  }
}

}  // namespace korvanta::desktop::harness
