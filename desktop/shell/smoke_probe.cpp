/*
 * Runs one chain of steps on the main loop, each started by the callback of the one before: the
 * first finished load starts the page checks, their result goes with the window's sizes into a
 * partial file, and a snapshot follows. Only when the snapshot has ended is the partial file
 * renamed to probe.json and `ready_` set. From then on a present leaves its mark and closes the
 * window. The callbacks carry a plain pointer to the probe, so it has to stay alive while they can
 * still run.
 */
#include "desktop/shell/smoke_probe.hpp"

#include <cairo.h>

#include <cstdlib>
#include <fstream>
#include <string>

namespace korvanta::desktop::shell {
namespace {

// Runs inside the page as an async function; its answer is one JSON text.
constexpr const char* kPageChecks = R"js(
  const inline = document.createElement('script');
  inline.textContent = 'window.__korvantaInlineRan = true;';
  document.head.appendChild(inline);

  const styled = document.createElement('div');
  styled.setAttribute('style', 'width: 7px; height: 3px');
  document.body.appendChild(styled);
  const styleApplied = getComputedStyle(styled).width === '7px';
  styled.remove();

  const response = await fetch('/ipc/app_status', {
    method: 'POST', headers: { 'Content-Type': 'application/json' }, body: '{}' });
  const appStatus = await response.json();

  let foreignFetch = 'refused';
  try { await fetch('http://127.0.0.1:9/'); foreignFetch = 'allowed'; } catch (e) {}

  return JSON.stringify({
    location: location.href,
    title: document.title,
    inlineScriptRan: window.__korvantaInlineRan === true,
    inlineStyleApplied: styleApplied,
    ipcStatus: response.status,
    ipcType: response.headers.get('Content-Type'),
    appStatus,
    foreignFetch,
  });
)js";

// Quotes a text for JSON by escaping quotes and backslashes and dropping control characters: a"b
// followed by a line break becomes "a\"b". The cast keeps UTF-8 bytes from 0x80 up from comparing
// as negative and being dropped.
std::string json_string(const std::string& text) {
  std::string out = "\"";
  for (char c : text) {
    if (c == '"' || c == '\\') out.push_back('\\');
    if (static_cast<unsigned char>(c) >= 0x20) out.push_back(c);
  }
  return out + "\"";
}

}  // namespace

std::unique_ptr<SmokeProbe> SmokeProbe::from_environment(MainWindow& window) {
  const char* folder = std::getenv("KORVANTA_SMOKE_PROBE");
  // An empty variable counts as unset.
  if (folder == nullptr || folder[0] == '\0') return nullptr;
  return std::make_unique<SmokeProbe>(window, folder);
}

SmokeProbe::SmokeProbe(MainWindow& window, std::filesystem::path folder) : window_(window), folder_(std::move(folder)) {
  g_signal_connect(window_.view(), "load-changed", G_CALLBACK(&SmokeProbe::on_load_changed), this);
}

void SmokeProbe::on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer data) {
  auto* self = static_cast<SmokeProbe*>(data);
  // The signal comes for several stages of one load and again for later loads, so `started_` holds
  // the checks to a single run.
  if (event != WEBKIT_LOAD_FINISHED || self->started_) return;
  self->started_ = true;
  self->run_page_checks();
}

void SmokeProbe::run_page_checks() {
  // Without a world name the function runs in the page's own script world, where a flag set by an
  // inline script would be seen.
  webkit_web_view_call_async_javascript_function(
      window_.view(), kPageChecks, -1, nullptr, nullptr, nullptr, nullptr,
      [](GObject* source, GAsyncResult* result, gpointer data) {
        auto* self = static_cast<SmokeProbe*>(data);
        GError* error = nullptr;
        JSCValue* value = webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(source), result, &error);
        std::string page;
        // No value means that the script failed. Its message becomes the page's finding, so the
        // file is written in this case too.
        if (value == nullptr) {
          page = "{\"error\": " + json_string(error != nullptr ? error->message : "unknown") + "}";
          g_clear_error(&error);
        } else {
          gchar* text = jsc_value_to_string(value);
          page = text;
          g_free(text);
          g_object_unref(value);
        }
        self->write_findings(page);
      },
      this);
}

void SmokeProbe::write_findings(const std::string& page_json) {
  GtkWindow* window = window_.window();
  GtkRequisition minimum{};
  gtk_widget_get_preferred_size(GTK_WIDGET(window), &minimum, nullptr);
  gint default_width = 0;
  gint default_height = 0;
  gtk_window_get_default_size(window, &default_width, &default_height);
  {
    std::ofstream out(folder_ / "probe.json.partial");
    // The page's findings are JSON already and go in unquoted, while title and role pass through
    // `json_string`. The block closes the stream, which flushes it before the rename.
    out << "{\"window\": {\"title\": " << json_string(gtk_window_get_title(window))
        << ", \"role\": " << json_string(gtk_window_get_role(window) != nullptr ? gtk_window_get_role(window) : "")
        << ", \"defaultWidth\": " << default_width << ", \"defaultHeight\": " << default_height
        << ", \"minWidth\": " << minimum.width << ", \"minHeight\": " << minimum.height << "}, \"page\": " << page_json
        << "}\n";
  }

  webkit_web_view_get_snapshot(
      window_.view(), WEBKIT_SNAPSHOT_REGION_VISIBLE, WEBKIT_SNAPSHOT_OPTIONS_NONE, nullptr,
      [](GObject* source, GAsyncResult* result, gpointer data) {
        auto* self = static_cast<SmokeProbe*>(data);
        GError* error = nullptr;
        cairo_surface_t* surface = webkit_web_view_get_snapshot_finish(WEBKIT_WEB_VIEW(source), result, &error);
        if (surface != nullptr) {
          cairo_surface_write_to_png(surface, (self->folder_ / "smoke.png").c_str());
          cairo_surface_destroy(surface);
        }
        g_clear_error(&error);
        // Written last and renamed into place: its presence means every finding is on disk.
        std::filesystem::rename(self->folder_ / "probe.json.partial", self->folder_ / "probe.json");
        self->ready_ = true;
      },
      this);
}

void SmokeProbe::on_present() {
  // A present that comes before probe.json is in place leaves no mark, so the second start has to
  // wait for that file.
  if (!ready_) return;
  // The temporary stream closes at the end of this statement, so the note is written before the
  // window starts to close.
  std::ofstream(folder_ / "presented") << "presented\n";
  gtk_window_close(window_.window());
}

}  // namespace korvanta::desktop::shell
