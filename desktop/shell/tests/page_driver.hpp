// A page in a real WebKit view, driven from a test on the main loop: loading it, running a script
// in it, keeping its picture.
#pragma once

#include <cairo.h>
#include <webkit2/webkit2.h>

#include <string>

#include "desktop/shell/main_window.hpp"

namespace korvanta::desktop::shell::testing {

// Loads the window's page, or `uri` in its place, and returns once it has finished loading.
inline void load_page(MainWindow& window, const std::string& uri = "") {
  bool loaded = false;
  const gulong handler = g_signal_connect(window.view(), "load-changed",
                                          G_CALLBACK(+[](WebKitWebView*, WebKitLoadEvent event, gpointer flag) {
                                            if (event == WEBKIT_LOAD_FINISHED) *static_cast<bool*>(flag) = true;
                                          }),
                                          &loaded);
  if (uri.empty()) {
    window.load();
  } else {
    webkit_web_view_load_uri(window.view(), uri.c_str());
  }
  while (!loaded) g_main_context_iteration(nullptr, TRUE);
  g_signal_handler_disconnect(window.view(), handler);
}

// Runs `body` in the page as an async function and answers its result as text, or "error: " and
// the message when it threw.
inline std::string run_in_page(WebKitWebView* view, const std::string& body) {
  struct Outcome {
    bool done = false;
    std::string text;
  } outcome;
  webkit_web_view_call_async_javascript_function(
      view, body.c_str(), -1, nullptr, nullptr, nullptr, nullptr,
      [](GObject* source, GAsyncResult* result, gpointer user_data) {
        auto* out = static_cast<Outcome*>(user_data);
        GError* error = nullptr;
        JSCValue* value = webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(source), result, &error);
        if (value == nullptr) {
          out->text = std::string("error: ") + error->message;
          g_clear_error(&error);
        } else {
          gchar* text = jsc_value_to_string(value);
          out->text = text;
          g_free(text);
          g_object_unref(value);
        }
        out->done = true;
      },
      &outcome);
  while (!outcome.done) g_main_context_iteration(nullptr, TRUE);
  return outcome.text;
}

// Writes what the view shows as a PNG file.
inline void keep_picture(WebKitWebView* view, const std::string& path) {
  struct Outcome {
    bool done = false;
    std::string path;
  } outcome{false, path};
  webkit_web_view_get_snapshot(
      view, WEBKIT_SNAPSHOT_REGION_VISIBLE, WEBKIT_SNAPSHOT_OPTIONS_NONE, nullptr,
      [](GObject* source, GAsyncResult* result, gpointer user_data) {
        auto* out = static_cast<Outcome*>(user_data);
        cairo_surface_t* surface = webkit_web_view_get_snapshot_finish(WEBKIT_WEB_VIEW(source), result, nullptr);
        if (surface != nullptr) {
          cairo_surface_write_to_png(surface, out->path.c_str());
          cairo_surface_destroy(surface);
        }
        out->done = true;
      },
      &outcome);
  while (!outcome.done) g_main_context_iteration(nullptr, TRUE);
}

}  // namespace korvanta::desktop::shell::testing
