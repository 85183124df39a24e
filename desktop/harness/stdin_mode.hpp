// The harness's standard-input mode: one request per line in, one answer per line out, in order.
// An asynchronous command is awaited before the next line is read.
#pragma once

#include <istream>
#include <ostream>

#include "desktop/dispatcher.hpp"
#include "desktop/harness/dialog_queue.hpp"

namespace korvanta::desktop::harness {

// Serves until the end of input.
void run_stdin_mode(Dispatcher& dispatcher, DialogQueue& dialogs, std::istream& in, std::ostream& out);

}  // namespace korvanta::desktop::harness
