/*
 * Builds a GTK window around a single WebKit view and answers the view's signals so that the page
 * stays inside the application. The constructor makes the web context first, with the scheme
 * handler registered on it, then the window, then the view on that context, and connects the
 * signals before load() asks for the start address. The signal handlers keep no state and decide
 * from what WebKit passes them. emit() carries data the other way, from the program to the page,
 * through sources queued on the main loop.
 */
#include "desktop/shell/main_window.hpp"

#include <span>
#include <string>

namespace korvanta::desktop::shell {
namespace {

// Returning TRUE tells WebKit that the decision was made here; with FALSE its default handler
// would run and could let the navigation through.
gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type, gpointer) {
  switch (type) {
    case WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION: {
      WebKitNavigationAction* action =
          webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
      const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
      if (uri != nullptr && is_app_uri(uri)) {
        webkit_policy_decision_use(decision);
      } else {
        webkit_policy_decision_ignore(decision);
      }
      return TRUE;
    }
    case WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION:
      webkit_policy_decision_ignore(decision);
      return TRUE;
    case WEBKIT_POLICY_DECISION_TYPE_RESPONSE: {
      // Answers the view cannot show would become downloads.
      auto* response = WEBKIT_RESPONSE_POLICY_DECISION(decision);
      if (webkit_response_policy_decision_is_mime_type_supported(response)) {
        webkit_policy_decision_use(decision);
      } else {
        webkit_policy_decision_ignore(decision);
      }
      return TRUE;
    }
  }
  // Reached by a type the switch does not name: refused, so a further kind of decision in WebKit
  // is not let through unnoticed.
  webkit_policy_decision_ignore(decision);
  return TRUE;
}

gboolean on_permission_request(WebKitWebView*, WebKitPermissionRequest* request, gpointer) {
  webkit_permission_request_deny(request);
  return TRUE;
}

// A null widget means no view was made, so a window.open in the page opens nothing.
GtkWidget* on_create(WebKitWebView*, WebKitNavigationAction*, gpointer) { return nullptr; }

WebKitWebContext* make_context(SchemeHandler& scheme, const std::filesystem::path& webview_data) {
  const std::string data = (webview_data / "data").string();
  const std::string cache = (webview_data / "cache").string();
  WebKitWebsiteDataManager* manager = webkit_website_data_manager_new(
      "base-data-directory", data.c_str(), "base-cache-directory", cache.c_str(), nullptr);
  WebKitWebContext* context = webkit_web_context_new_with_website_data_manager(manager);
  // The context holds its own reference to the manager, so the one from its creation ends here.
  g_object_unref(manager);
  webkit_web_context_set_cache_model(context, WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);
  scheme.register_on(context);
  return context;
}

void configure(WebKitSettings* settings) {
  webkit_settings_set_enable_javascript(settings, TRUE);
  webkit_settings_set_javascript_can_open_windows_automatically(settings, FALSE);
  webkit_settings_set_allow_file_access_from_file_urls(settings, FALSE);
  webkit_settings_set_allow_universal_access_from_file_urls(settings, FALSE);
  webkit_settings_set_enable_back_forward_navigation_gestures(settings, FALSE);
#ifdef NDEBUG
  // Builds with NDEBUG go without the web inspector; the others have it.
  webkit_settings_set_enable_developer_extras(settings, FALSE);
#else
  webkit_settings_set_enable_developer_extras(settings, TRUE);
#endif
}

// The room the desktop leaves for windows on the monitor the window opens on; {0, 0} where the
// display tells none.
WindowSize work_area() {
  GdkDisplay* display = gdk_display_get_default();
  if (display == nullptr) return {0, 0};
  GdkMonitor* monitor = gdk_display_get_primary_monitor(display);
  // GDK may name no primary monitor, as on Wayland; the first in its list then stands in.
  if (monitor == nullptr && gdk_display_get_n_monitors(display) > 0) monitor = gdk_display_get_monitor(display, 0);
  if (monitor == nullptr) return {0, 0};
  GdkRectangle area{};
  gdk_monitor_get_workarea(monitor, &area);
  return {area.width, area.height};
}

// Every size, so the desktop picks the one it shows (title bar, task switcher, dock). An icon that
// does not decode is a fault of the build; the window then keeps the desktop's default.
void set_icons(GtkWindow* window, std::span<const WindowIcon> icons) {
  GList* list = nullptr;
  for (const WindowIcon& icon : icons) {
    GdkPixbufLoader* loader = gdk_pixbuf_loader_new_with_type("png", nullptr);
    if (loader == nullptr) continue;
    const bool read = gdk_pixbuf_loader_write(loader, icon.png.data(), icon.png.size(), nullptr) == TRUE;
    // Closed even after a failed write, because a loader has to be closed before its last
    // reference goes. That is why the two results are taken separately and not in one
    // short-circuiting condition.
    const bool closed = gdk_pixbuf_loader_close(loader, nullptr) == TRUE;
    GdkPixbuf* pixbuf = read && closed ? gdk_pixbuf_loader_get_pixbuf(loader) : nullptr;
    // The loader owns the pixbuf it returns; the extra reference keeps the image alive in the list
    // once the loader is released.
    if (pixbuf != nullptr) list = g_list_append(list, g_object_ref(pixbuf));
    g_object_unref(loader);
  }
  gtk_window_set_icon_list(window, list);
  // The window has taken its own references to the icons, so the list and the references it holds
  // are released.
  g_list_free_full(list, g_object_unref);
}

}  // namespace

// The slash belongs to the prefix: without it, a longer host that merely begins with the origin's
// text would pass too. The origin alone, with no path, is therefore compared separately.
bool is_app_uri(std::string_view uri) {
  const std::string root = std::string(app_origin) + "/";
  return uri == app_origin || uri.starts_with(root) || uri == "about:blank";
}

MainWindow::MainWindow(SchemeHandler& scheme, const std::filesystem::path& webview_data, const WindowSettings& settings)
    : context_(make_context(scheme, webview_data)) {
  window_ = GTK_WINDOW(gtk_window_new(GTK_WINDOW_TOPLEVEL));
  const std::string label(settings.label);
  gtk_widget_set_name(GTK_WIDGET(window_), label.c_str());
  gtk_window_set_role(window_, label.c_str());
  gtk_window_set_title(window_, std::string(settings.title).c_str());
  set_icons(window_, settings.icons);
  const WindowGeometry geometry = initial_window_geometry(settings, work_area());
  gtk_window_set_default_size(window_, geometry.size.width, geometry.size.height);
  GdkGeometry hints{};
  hints.min_width = geometry.minimum.width;
  hints.min_height = geometry.minimum.height;
  gtk_window_set_geometry_hints(window_, nullptr, &hints, GDK_HINT_MIN_SIZE);

  // The web context can only be given at construction, so it is passed as a property here. The new
  // view's reference is floating until gtk_container_add below takes it over.
  view_ = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context_, nullptr));
  // The request of the content is what keeps GTK itself from shrinking the window below the
  // minimum where no window manager enforces the hints.
  gtk_widget_set_size_request(GTK_WIDGET(view_), geometry.minimum.width, geometry.minimum.height);
  configure(webkit_web_view_get_settings(view_));
  g_signal_connect(view_, "decide-policy", G_CALLBACK(on_decide_policy), nullptr);
  g_signal_connect(view_, "permission-request", G_CALLBACK(on_permission_request), nullptr);
  g_signal_connect(view_, "create", G_CALLBACK(on_create), nullptr);

  gtk_container_add(GTK_CONTAINER(window_), GTK_WIDGET(view_));
  g_object_ref(window_);  // kept until the destructor, past the window's destroy
  gtk_widget_show_all(GTK_WIDGET(window_));
}

MainWindow::~MainWindow() {
  g_object_unref(window_);
  g_object_unref(context_);
}

void MainWindow::load() { webkit_web_view_load_uri(view_, std::string(app_start_uri).c_str()); }

void MainWindow::present() {
  // Restored first, so that the window given the focus is not a minimised one.
  gtk_window_deiconify(window_);
  gtk_window_present(window_);
}

// Works by queueing: the caller returns before the page has seen the event. A name of "progress"
// arrives in the page as "korvanta:progress".
void MainWindow::emit(std::string_view name, std::string_view payload_json) {
  struct Pending {
    WebKitWebView* view;
    std::string type;
    std::string payload;
  };
  // The source runs after this call has returned, so it needs its own copies of both texts, and a
  // reference that keeps the view alive until then.
  auto* pending = new Pending{WEBKIT_WEB_VIEW(g_object_ref(view_)), "korvanta:" + std::string(name),
                              std::string(payload_json)};
  // Always queued, also on the main loop itself, so that the page sees the events in the order sent.
  g_idle_add_full(
      G_PRIORITY_DEFAULT,
      [](gpointer data) -> gboolean {
        auto* p = static_cast<Pending*>(data);
        // Handed over as arguments, never spliced into the script's text.
        GVariantDict arguments;
        // The dictionary lives on the stack; g_variant_dict_end below empties it into a floating
        // variant, which the WebKit call takes over.
        g_variant_dict_init(&arguments, nullptr);
        g_variant_dict_insert(&arguments, "type", "s", p->type.c_str());
        g_variant_dict_insert(&arguments, "payload", "s", p->payload.c_str());
        // The -1 says the script is null-terminated. No callback is given, so a payload that
        // JSON.parse rejects raises no event in the page and reports nothing back here.
        webkit_web_view_call_async_javascript_function(
            p->view, "window.dispatchEvent(new CustomEvent(type, {detail: JSON.parse(payload)}));", -1,
            g_variant_dict_end(&arguments), nullptr, nullptr, nullptr, nullptr, nullptr);
        return G_SOURCE_REMOVE;
      },
      pending,
      [](gpointer data) {
        // Freed in the destroy notification and not in the callback above, so that it also happens
        // when the source is removed without having run.
        auto* p = static_cast<Pending*>(data);
        g_object_unref(p->view);
        delete p;
      });
}

}  // namespace korvanta::desktop::shell
