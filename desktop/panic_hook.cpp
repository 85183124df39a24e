/*
 * Turns an exception that was caught or that escaped into one log line. The terminate handler and
 * direct callers both go through log_panic, which has panic_message format the text and passes it
 * to write_log.
 */
#include "desktop/panic_hook.hpp"

#include <cstdlib>

#include <fmt/format.h>

#include "desktop/log.hpp"

namespace korvanta::desktop {

namespace {

std::terminate_handler previous_handler = nullptr;

void on_terminate() {
  // caught_at defaults to this line, so for anything but a Panic the log names this handler, not
  // the throw.
  log_panic(std::current_exception());
  // A terminate handler must not return, so abort covers a missing previous handler and one that
  // comes back.
  if (previous_handler != nullptr) previous_handler();
  std::abort();
}

}  // namespace

std::string panic_message(std::exception_ptr exception, std::source_location caught_at) {
  std::string payload;
  std::source_location where = caught_at;
  // The type behind an exception_ptr shows only on rethrowing; a null pointer leaves the payload
  // empty.
  if (exception) {
    try {
      std::rethrow_exception(exception);
    } catch (const Panic& panic) {
      // Panic is a std::exception too, so its clause must stay first or its own location would be
      // lost.
      payload = panic.what();
      where = panic.where();
    } catch (const std::exception& e) {
      payload = e.what();
    } catch (const char* text) {
      payload = text != nullptr ? text : "";
    } catch (const std::string& text) {
      payload = text;
    } catch (...) {
    }
  }
  return fmt::format("{} at {}:{}", payload, where.file_name(), where.line());
}

void log_panic(std::exception_ptr exception, std::source_location caught_at) {
  try {
    write_log("PANIC", panic_message(std::move(exception), caught_at));
  } catch (...) {
    // A panic that cannot even be formatted is not written.
  }
}

void install_panic_hook() { previous_handler = std::set_terminate(on_terminate); }

}  // namespace korvanta::desktop
