#pragma once
// A copy the user keeps of a file the program holds (a photo, a document, an export, a report):
// the save dialog, then the bytes written as they are over any file of the chosen name. The
// caller reads and checks the bytes before, so a missing file never shows a dialog, and holds no
// store while the user chooses.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/json.hpp"
#include "desktop/commands/body_frame.hpp"
#include "desktop/commands/command_row.hpp"
#include "store/files/user_copy.hpp"

namespace korvanta::desktop {

// The chosen path, none for a cancel; a failed write is {io, "write_failed", the system's text}.
inline CommandResult<std::optional<std::filesystem::path>> save_user_copy(Call& c, std::optional<std::string> title,
                                                                          std::string proposed_name,
                                                                          std::vector<FileFilter> filters,
                                                                          std::string_view bytes) {
  auto path = TRY(c.app().choose_save_path(std::move(title), std::move(proposed_name), std::move(filters)));
  if (!path) return std::nullopt;
  if (auto written = store::write_user_copy(*path, bytes); !written) {
    return std::unexpected(command_error(CommandErrorKind::Io, "write_failed", std::move(written).error().text));
  }
  return path;
}

// The saved path as the page shows it, null for a cancel.
inline std::string saved_path_text(const std::optional<std::filesystem::path>& path) {
  return path ? json_string_text(path->native()) : std::string("null");
}

}  // namespace korvanta::desktop
