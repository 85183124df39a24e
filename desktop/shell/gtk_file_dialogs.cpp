#include "desktop/shell/gtk_file_dialogs.hpp"

#include <future>
#include <memory>

namespace korvanta::desktop::shell {
namespace {

using Choice = std::optional<std::vector<std::filesystem::path>>;

GtkFileChooserNative* make_dialog(GtkWindow* parent, GtkFileChooserAction action, const DialogOptions& options,
                                  bool multiple) {
  const bool save = action == GTK_FILE_CHOOSER_ACTION_SAVE;
  GtkFileChooserNative* dialog =
      gtk_file_chooser_native_new(options.title.c_str(), parent, action, save ? "_Speichern" : "_Öffnen", "_Abbrechen");
  GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
  gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(dialog), TRUE);
  gtk_file_chooser_set_select_multiple(chooser, multiple ? TRUE : FALSE);
  if (save) {
    gtk_file_chooser_set_do_overwrite_confirmation(chooser, TRUE);
    if (!options.file_name.empty()) gtk_file_chooser_set_current_name(chooser, options.file_name.c_str());
  }
  if (options.folder) gtk_file_chooser_set_current_folder(chooser, options.folder->c_str());
  for (const FileFilter& f : options.filters) {
    GtkFileFilter* filter = gtk_file_filter_new();
    gtk_file_filter_set_name(filter, f.name.c_str());
    for (const auto& pattern : f.patterns) gtk_file_filter_add_pattern(filter, pattern.c_str());
    gtk_file_chooser_add_filter(chooser, filter);  // takes the floating reference
  }
  return dialog;
}

Choice chosen(GtkFileChooserNative* dialog, gint response) {
  if (response != GTK_RESPONSE_ACCEPT) return std::nullopt;
  std::vector<std::filesystem::path> paths;
  GSList* files = gtk_file_chooser_get_filenames(GTK_FILE_CHOOSER(dialog));
  for (GSList* it = files; it != nullptr; it = it->next) {
    paths.emplace_back(static_cast<const char*>(it->data));
  }
  g_slist_free_full(files, g_free);
  if (paths.empty()) return std::nullopt;
  return paths;
}

struct PendingDialog {
  GtkWindow* parent;
  GtkFileChooserAction action;
  const DialogOptions* options;
  bool multiple;
  std::promise<Choice> promise;
  GtkFileChooserNative* dialog = nullptr;
};

}  // namespace

Choice GtkFileDialogs::run(GtkFileChooserAction action, const DialogOptions& options, bool multiple) {
  if (g_main_context_is_owner(g_main_context_default())) {
    GtkFileChooserNative* dialog = make_dialog(parent_, action, options, multiple);
    Choice choice = chosen(dialog, gtk_native_dialog_run(GTK_NATIVE_DIALOG(dialog)));
    g_object_unref(dialog);
    return choice;
  }

  PendingDialog pending{parent_, action, &options, multiple, {}};
  std::future<Choice> answer = pending.promise.get_future();
  g_main_context_invoke(
      nullptr,
      [](gpointer data) -> gboolean {
        auto* p = static_cast<PendingDialog*>(data);
        p->dialog = make_dialog(p->parent, p->action, *p->options, p->multiple);
        g_signal_connect(p->dialog, "response", G_CALLBACK(+[](GtkNativeDialog* dialog, gint response, gpointer d) {
                           auto* pd = static_cast<PendingDialog*>(d);
                           Choice choice = chosen(GTK_FILE_CHOOSER_NATIVE(dialog), response);
                           g_object_unref(dialog);
                           pd->promise.set_value(std::move(choice));  // the waiting caller owns pd
                         }),
                         p);
        gtk_native_dialog_show(GTK_NATIVE_DIALOG(p->dialog));
        return G_SOURCE_REMOVE;
      },
      &pending);
  return answer.get();
}

std::optional<std::vector<std::filesystem::path>> GtkFileDialogs::pick_files(const DialogOptions& options,
                                                                            bool multiple) {
  return run(GTK_FILE_CHOOSER_ACTION_OPEN, options, multiple);
}

std::optional<std::filesystem::path> GtkFileDialogs::pick_folder(const DialogOptions& options) {
  auto choice = run(GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER, options, false);
  if (!choice) return std::nullopt;
  return choice->front();
}

std::optional<std::filesystem::path> GtkFileDialogs::pick_save_file(const DialogOptions& options) {
  auto choice = run(GTK_FILE_CHOOSER_ACTION_SAVE, options, false);
  if (!choice) return std::nullopt;
  return choice->front();
}

}  // namespace korvanta::desktop::shell
