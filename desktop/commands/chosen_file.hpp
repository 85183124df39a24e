#pragma once
// What a row takes of a file the user chose in a dialog.

#include <filesystem>
#include <string>

#include "base/utf8.hpp"

namespace korvanta::desktop {

// The chosen file's name as text, for its record and for its refusal: the path's last component,
// whatever is not valid UTF-8 replaced (a file system name need not be UTF-8).
inline std::string chosen_file_name(const std::filesystem::path& path) { return repair_utf8(path.filename().native()); }

}  // namespace korvanta::desktop
