#include "desktop/harness/stdin_mode.hpp"

#include <array>
#include <future>
#include <limits>
#include <new>
#include <string>

#include "desktop/assets/request_bound.hpp"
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

enum class LineRead { line, too_large, end };

// The next line, without its line feed, read in pieces into `line`, which holds the bound already:
// past max_request_bytes the rest of it is read to its end and dropped, so reading a line of any
// length allocates nothing.
LineRead read_line(std::istream& in, std::string& line) {
  line.clear();
  bool any = false;
  bool too_large = false;
  std::array<char, 64 * 1024> piece;
  for (;;) {
    in.get(piece.data(), piece.size(), '\n');
    const auto got = static_cast<std::size_t>(in.gcount());
    any = any || got > 0;
    if (!too_large && got > assets::max_request_bytes - line.size()) {
      too_large = true;
      line.clear();
    }
    if (!too_large) line.append(piece.data(), got);
    if (in.eof()) break;
    // Nothing stood before the line feed.
    if (in.fail()) in.clear();
    if (in.peek() == '\n') {
      in.ignore();
      any = true;
      break;
    }
    if (in.eof()) break;
  }
  if (too_large) return LineRead::too_large;
  return any ? LineRead::line : LineRead::end;
}

}  // namespace

void run_stdin_mode(Dispatcher& dispatcher, DialogQueue& dialogs, std::istream& in, std::ostream& out) {
  std::string line;
  try {
    line.reserve(assets::max_request_bytes);
  } catch (const std::bad_alloc&) {
    // Allocations this large fail on this machine (a test's preload may make them): the line
    // grows as it is read instead, and a line that cannot is answered as any request that throws.
  }
  for (;;) {
    const auto kept = read_request("request", [&] { return read_line(in, line); });
    if (!kept) {
      in.ignore(std::numeric_limits<std::streamsize>::max(), '\n');
      out << answer_line(kept.error()) << '\n' << std::flush;
      continue;
    }
    const LineRead read = *kept;
    if (read == LineRead::end) break;
    if (read == LineRead::too_large) {
      out << answer_line(Rejection::text(assets::refusal_text(assets::RequestRefusal::too_large))) << '\n' << std::flush;
      continue;
    }
    if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
    out << answer_line_to(dispatcher, dialogs, line) << '\n' << std::flush;
  }
}

}  // namespace korvanta::desktop::harness
