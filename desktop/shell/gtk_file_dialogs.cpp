/*
 * Shows native GTK file dialogs and returns the choice as URIs. show takes one of two paths,
 * depending on whether the calling thread owns the default main context: the owner runs the dialog
 * in a nested loop, while another thread passes the work to that context and blocks on a future.
 * Both paths build the dialog with make_dialog and read the result with chosen.
 */
#include "desktop/shell/gtk_file_dialogs.hpp"

#include <future>

namespace korvanta::desktop::shell {
namespace {

using Choice = DialogChoice;

GtkFileChooserAction action_of(FileDialogKind kind) {
  switch (kind) {
    case FileDialogKind::Open: return GTK_FILE_CHOOSER_ACTION_OPEN;
    case FileDialogKind::Save: return GTK_FILE_CHOOSER_ACTION_SAVE;
    case FileDialogKind::Folder: return GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER;
  }
  // Reached only by a value that the switch does not name.
  return GTK_FILE_CHOOSER_ACTION_OPEN;
}

// The caller owns the returned dialog and must unref it: GTK does not keep native dialogs alive by
// itself, as it does toplevel windows.
GtkFileChooserNative* make_dialog(GtkWindow* parent, const FileDialog& request) {
  const bool save = request.kind == FileDialogKind::Save;
  GtkFileChooserNative* dialog =
      gtk_file_chooser_native_new(request.title ? request.title->c_str() : nullptr, parent, action_of(request.kind),
                                  save ? "_Speichern" : "_Öffnen", "_Abbrechen");
  GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
  gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(dialog), TRUE);
  // `multiple` counts for open dialogs only and is ignored for the other kinds.
  gtk_file_chooser_set_select_multiple(chooser, request.kind == FileDialogKind::Open && request.multiple);
  if (save) {
    gtk_file_chooser_set_do_overwrite_confirmation(chooser, TRUE);
    if (request.proposed_name) gtk_file_chooser_set_current_name(chooser, request.proposed_name->c_str());
  }
  if (request.kind != FileDialogKind::Folder) {
    for (const FileFilter& f : request.filters) {
      GtkFileFilter* filter = gtk_file_filter_new();
      gtk_file_filter_set_name(filter, f.name.c_str());
      for (const auto& extension : f.extensions) gtk_file_filter_add_pattern(filter, extension_pattern(extension).c_str());
      gtk_file_chooser_add_filter(chooser, filter);  // takes the floating reference
    }
  }
  return dialog;
}

// As URIs, not file names: GTK leaves a choice that is no local file out of the file names, and
// the command would answer as if the user had cancelled.
Choice chosen(GtkFileChooserNative* dialog, gint response) {
  // Any other response, such as cancelling or closing the dialog, counts as no choice.
  if (response != GTK_RESPONSE_ACCEPT) return std::nullopt;
  std::vector<std::string> uris;
  GSList* files = gtk_file_chooser_get_uris(GTK_FILE_CHOOSER(dialog));
  for (GSList* it = files; it != nullptr; it = it->next) {
    uris.emplace_back(static_cast<const char*>(it->data));
  }
  // The list and its strings belong to this function; `uris` holds copies.
  g_slist_free_full(files, g_free);
  if (uris.empty()) return std::nullopt;
  return uris;
}

// Lives on the stack of show, which stays in answer.get() until the response handler has set the
// promise.
struct PendingDialog {
  GtkWindow* parent;
  const FileDialog* request;
  std::promise<Choice> promise;
  GtkFileChooserNative* dialog = nullptr;
};

}  // namespace

std::string extension_pattern(std::string_view extension) {
  std::string pattern = "*.";
  for (char c : extension) {
    // Only ASCII letters get a bracket pair, whatever the locale; other bytes pass through as they
    // are, so "mp4" becomes "*.[mM][pP]4".
    const char lower = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    if (lower >= 'a' && lower <= 'z') {
      pattern += '[';
      pattern += lower;
      pattern += static_cast<char>(lower - 'a' + 'A');
      pattern += ']';
    } else {
      pattern += c;
    }
  }
  return pattern;
}

Choice GtkFileDialogs::show(const FileDialog& request) {
  // Waiting on the future here would block the very loop that has to deliver the response.
  if (g_main_context_is_owner(g_main_context_default())) {
    GtkFileChooserNative* dialog = make_dialog(parent_, request);
    Choice choice = chosen(dialog, gtk_native_dialog_run(GTK_NATIVE_DIALOG(dialog)));
    g_object_unref(dialog);
    return choice;
  }

  PendingDialog pending{parent_, &request, {}};
  std::future<Choice> answer = pending.promise.get_future();
  g_main_context_invoke(
      nullptr,
      [](gpointer data) -> gboolean {
        auto* p = static_cast<PendingDialog*>(data);
        p->dialog = make_dialog(p->parent, *p->request);
        g_signal_connect(p->dialog, "response", G_CALLBACK(+[](GtkNativeDialog* dialog, gint response, gpointer d) {
                           auto* pd = static_cast<PendingDialog*>(d);
                           // The choice is read before the unref, which may destroy the dialog.
                           // Once the promise is set, show can return and end the life of pd, so
                           // nothing may use pd after that.
                           Choice choice = chosen(GTK_FILE_CHOOSER_NATIVE(dialog), response);
                           g_object_unref(dialog);
                           pd->promise.set_value(std::move(choice));  // the waiting caller owns pd
                         }),
                         p);
        gtk_native_dialog_show(GTK_NATIVE_DIALOG(p->dialog));
        // The callback runs once; the dialog lives on until its response signal.
        return G_SOURCE_REMOVE;
      },
      &pending);
  return answer.get();
}

}  // namespace korvanta::desktop::shell
