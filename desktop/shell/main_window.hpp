// The program's one window, "main", as the context describes it: a GtkWindow titled "Korvanta"
// with the program's icon, 1320x860 and never smaller than 1024x680 where the screen has the room
// (initial_window_geometry), holding one WebKitWebView on the application's own origin. The page
// stays on that origin: navigations elsewhere, new windows, files dropped onto the view (which
// would replace the page) and permission requests are refused.
#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <filesystem>
#include <string_view>

#include "desktop/shell/app_context.hpp"
#include "desktop/shell/scheme_handler.hpp"

namespace korvanta::desktop::shell {

// Whether a navigation to `uri` stays inside the application.
bool is_app_uri(std::string_view uri);

class MainWindow {
 public:
  // `webview_data` holds the page's storage (local storage, cache) across starts. The window opens
  // on the default display's primary monitor (the first one where none is primary).
  MainWindow(SchemeHandler& scheme, const std::filesystem::path& webview_data, const WindowSettings& settings);
  MainWindow(const MainWindow&) = delete;
  MainWindow& operator=(const MainWindow&) = delete;
  ~MainWindow();

  GtkWindow* window() const { return window_; }
  WebKitWebView* view() const { return view_; }

  // Loads the front end; done after the set-up step, so no command arrives before the state.
  void load();
  // Brings the window back from the minimised state and gives it the focus.
  void present();
  // Dispatches the DOM event "korvanta:<name>" on the page's window, with the payload (a JSON text)
  // as its detail. Callable from any thread: the page is reached on the main loop, in the order of
  // the calls.
  void emit(std::string_view name, std::string_view payload_json);

 private:
  WebKitWebContext* context_ = nullptr;
  GtkWindow* window_ = nullptr;
  WebKitWebView* view_ = nullptr;
};

}  // namespace korvanta::desktop::shell
