#pragma once

#include <cerrno>
#include <system_error>

namespace korvanta {

// What the last failed system call left in errno, as an error code whose message is the system's
// own text.
inline std::error_code last_os_error() { return {errno, std::generic_category()}; }

}  // namespace korvanta
