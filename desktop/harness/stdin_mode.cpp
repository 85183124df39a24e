#include "desktop/harness/stdin_mode.hpp"

#include <future>
#include <string>

#include "desktop/harness/protocol.hpp"

namespace korvanta::desktop::harness {

void run_stdin_mode(Dispatcher& dispatcher, std::istream& in, std::ostream& out) {
  std::string line;
  while (std::getline(in, line)) {
    if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
    auto request = parse_request(line);
    if (!request) {
      out << invalid_request_line(request.error()) << '\n' << std::flush;
      continue;
    }
    std::promise<Answer> answered;
    auto answer = answered.get_future();
    dispatcher.dispatch(request->command, std::move(request->body),
                        [&answered](Answer a) { answered.set_value(std::move(a)); });
    out << answer_line(answer.get()) << '\n' << std::flush;
  }
}

}  // namespace korvanta::desktop::harness
