#include "desktop/app_handle.hpp"

#include <system_error>

namespace korvanta::desktop {

std::expected<std::filesystem::path, std::string> AppHandle::resource_folder() {
  std::error_code ec;
  auto executable = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) return std::unexpected(ec.message());
  return executable.parent_path();
}

std::optional<std::filesystem::path> AppHandle::choose_file(std::optional<std::string> title,
                                                            std::vector<FileFilter> filters) {
  FileDialog dialog;
  dialog.title = std::move(title);
  dialog.filters = std::move(filters);
  return choose_one(std::move(dialog));
}

std::optional<std::vector<std::filesystem::path>> AppHandle::choose_files(std::optional<std::string> title,
                                                                          std::vector<FileFilter> filters) {
  FileDialog dialog;
  dialog.multiple = true;
  dialog.title = std::move(title);
  dialog.filters = std::move(filters);
  auto chosen = show_file_dialog(dialog);
  if (!chosen || chosen->empty()) return std::nullopt;
  return chosen;
}

std::optional<std::filesystem::path> AppHandle::choose_save_path(std::optional<std::string> title,
                                                                 std::string proposed_name,
                                                                 std::vector<FileFilter> filters) {
  FileDialog dialog;
  dialog.kind = FileDialogKind::Save;
  dialog.title = std::move(title);
  dialog.filters = std::move(filters);
  dialog.proposed_name = std::move(proposed_name);
  return choose_one(std::move(dialog));
}

std::optional<std::filesystem::path> AppHandle::choose_folder(std::optional<std::string> title) {
  FileDialog dialog;
  dialog.kind = FileDialogKind::Folder;
  dialog.title = std::move(title);
  return choose_one(std::move(dialog));
}

// A dialog of one choice never answers more than one path, whatever stands behind it.
std::optional<std::filesystem::path> AppHandle::choose_one(FileDialog dialog) {
  auto chosen = show_file_dialog(dialog);
  if (!chosen || chosen->empty()) return std::nullopt;
  return chosen->front();
}

}  // namespace korvanta::desktop
