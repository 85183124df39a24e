// The operating system's error, made in one place: as an error code for a caller that keeps it, and
// as the system's own text for one that reports it.
#pragma once

#include <cerrno>
#include <string>
#include <string_view>
#include <system_error>

namespace korvanta {

// What the last failed system call left in errno, as an error code whose message is the system's
// own text.
inline std::error_code last_os_error() { return {errno, std::generic_category()}; }

// The system's text for an errno value: "Permission denied".
inline std::string os_error_text(int error) { return std::generic_category().message(error); }

// What failed and why: "cannot open the update package: Permission denied".
inline std::string os_error_text(std::string_view doing, int error) {
  std::string text(doing);
  text += ": ";
  text += os_error_text(error);
  return text;
}

}  // namespace korvanta
