// Panics: an exception that escapes to std::terminate, or one that a command throws, becomes one
// PANIC line in the log, "{payload} at {file}:{line}".
#pragma once

#include <exception>
#include <source_location>
#include <stdexcept>
#include <string>

namespace korvanta::desktop {

// A deliberate panic that remembers where it was raised.
class Panic : public std::runtime_error {
 public:
  explicit Panic(const std::string& payload, std::source_location where = std::source_location::current())
      : std::runtime_error(payload), where_(where) {}
  const std::source_location& where() const { return where_; }

 private:
  std::source_location where_;
};

// The message of the PANIC line. The payload is the exception's text (what(), or a thrown C string
// or std::string), empty for any other value. The location is the Panic's own; other exceptions
// do not know where they were thrown, so `caught_at` names where they were caught.
std::string panic_message(std::exception_ptr exception, std::source_location caught_at);

// Writes the PANIC line through write_log.
void log_panic(std::exception_ptr exception, std::source_location caught_at = std::source_location::current());

// Installs the terminate handler that logs the PANIC line and then runs the handler installed
// before it (normally the default one, which prints the exception to standard error). Installed
// once per process, together with the first start of the log.
void install_panic_hook();

}  // namespace korvanta::desktop
