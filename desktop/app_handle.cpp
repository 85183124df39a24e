/*
 * Fills in the shell's file dialogs, finds the resource folder and converts between paths and file
 * URIs. The choose functions describe a FileDialog and pass it to show_file_dialog, which the
 * derived class supplies. Those with a single answer go through choose_one, which makes a path of
 * the entry with local_file_path; choose_files returns its entries unconverted.
 */
#include "desktop/app_handle.hpp"

#include <glib.h>

#include <memory>
#include <system_error>

namespace korvanta::desktop {

namespace {

// Strings from GLib must be released with g_free; the default deleter of unique_ptr would use
// delete.
struct GFree {
  void operator()(gchar* text) const { g_free(text); }
};
using GText = std::unique_ptr<gchar, GFree>;

}  // namespace

SystemResult<std::filesystem::path> AppHandle::resource_folder() {
  std::error_code ec;
  // On Linux this link names the running executable: "/opt/app/tool" gives "/opt/app". With `ec` a
  // failure is returned and not thrown.
  auto executable = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) return std::unexpected(SystemFailure{ec.message()});
  return executable.parent_path();
}

Expected<std::optional<std::filesystem::path>, CommandError> AppHandle::choose_file(
    std::optional<std::string> title, std::vector<FileFilter> filters) {
  FileDialog dialog;
  dialog.title = std::move(title);
  dialog.filters = std::move(filters);
  return choose_one(std::move(dialog));
}

DialogChoice AppHandle::choose_files(std::optional<std::string> title, std::vector<FileFilter> filters) {
  FileDialog dialog;
  dialog.multiple = true;
  dialog.title = std::move(title);
  dialog.filters = std::move(filters);
  auto chosen = show_file_dialog(dialog);
  // An empty choice is answered like a cancelled dialog, so callers never get an empty list.
  if (!chosen || chosen->empty()) return std::nullopt;
  return chosen;
}

Expected<std::optional<std::filesystem::path>, CommandError> AppHandle::choose_save_path(
    std::optional<std::string> title, std::string proposed_name, std::vector<FileFilter> filters) {
  FileDialog dialog;
  dialog.kind = FileDialogKind::Save;
  dialog.title = std::move(title);
  dialog.filters = std::move(filters);
  dialog.proposed_name = std::move(proposed_name);
  return choose_one(std::move(dialog));
}

Expected<std::optional<std::filesystem::path>, CommandError> AppHandle::choose_folder(
    std::optional<std::string> title) {
  FileDialog dialog;
  dialog.kind = FileDialogKind::Folder;
  dialog.title = std::move(title);
  return choose_one(std::move(dialog));
}

// A dialog of one choice never answers more than one path, whatever stands behind it.
Expected<std::optional<std::filesystem::path>, CommandError> AppHandle::choose_one(FileDialog dialog) {
  auto chosen = show_file_dialog(dialog);
  if (!chosen || chosen->empty()) return std::nullopt;
  return local_file_path(chosen->front());
}

Expected<std::filesystem::path, CommandError> local_file_path(std::string_view uri) {
  // GLib needs a terminated string, which a string_view does not promise.
  const std::string text(uri);
  gchar* host = nullptr;
  GText name(g_filename_from_uri(text.c_str(), &host, nullptr));
  // The host is a second string to free, and it stays null when the URI names none.
  const GText host_name(host);
  if (name == nullptr || (host_name != nullptr && g_ascii_strcasecmp(host_name.get(), "localhost") != 0)) {
    return std::unexpected(command_error(CommandErrorKind::Io, "invalid_path", "URL is not a valid path"));
  }
  return std::filesystem::path(name.get());
}

std::string file_uri(const std::filesystem::path& path) {
  // GLib returns null for a path that is not absolute, and the answer is then an empty string.
  const GText uri(g_filename_to_uri(path.c_str(), nullptr, nullptr));
  return uri != nullptr ? std::string(uri.get()) : std::string();
}

}  // namespace korvanta::desktop
