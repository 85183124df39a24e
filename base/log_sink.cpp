/*
 * Passes log lines to one process-wide function held in an atomic pointer.
 */
#include "base/log_sink.hpp"

#include <atomic>

namespace korvanta {

namespace {
std::atomic<LogSink> current_sink{nullptr};
}  // namespace

void set_log_sink(LogSink sink) { current_sink.store(sink, std::memory_order_release); }

void log_line(std::string_view level, std::string_view message) {
  // A single load serves both test and call, so a concurrent reset to null cannot come between.
  if (LogSink sink = current_sink.load(std::memory_order_acquire)) sink(level, message);
}

}  // namespace korvanta
