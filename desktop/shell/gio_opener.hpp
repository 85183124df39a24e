// Opens files and folders with the desktop's default application through GIO, never through a
// shell: the path travels as a file:// URI, not as command text.
#pragma once

#include <filesystem>

#include "base/system_failure.hpp"

#include "base/expected.hpp"

namespace korvanta::desktop::shell {

// A failure is GIO's own text.
SystemResult<void> open_with_default_application(const std::filesystem::path& path);

}  // namespace korvanta::desktop::shell
