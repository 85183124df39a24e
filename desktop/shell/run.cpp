#include "desktop/shell/run.hpp"

#include <glib-unix.h>
#include <gtk/gtk.h>

#include <cstdio>
#include <memory>
#include <string>
#include <system_error>

#include "desktop/shell/app_context.hpp"
#include "desktop/shell/instance_guard.hpp"
#include "desktop/shell/main_window.hpp"
#include "desktop/shell/smoke_probe.hpp"

namespace korvanta::desktop::shell {
namespace {

int fatal(const std::string& error) {
  std::fprintf(stderr, "error while running Korvanta: %s\n", error.c_str());
  return 1;
}

struct PresentTarget {
  InstanceGuard* guard;
  MainWindow* window;
  SmokeProbe* probe;
};

gboolean on_instance_request(gint, GIOCondition, gpointer data) {
  auto* target = static_cast<PresentTarget*>(data);
  if (target->guard->accept_requests() > 0) {
    target->window->present();
    if (target->probe != nullptr) target->probe->on_present();
  }
  return G_SOURCE_CONTINUE;
}

}  // namespace

int run_shell(int argc, char** argv, ShellOptions options) {
  auto context = build_app_context();
  if (!context) {
    std::fprintf(stderr, "%s\n", context.error().notice.c_str());
    return context.error().exit_code;
  }

  // Before anything else of the shell, so that a second start ends before it is set up.
  const InstancePaths paths = instance_paths(options.data_folder);
  std::error_code ec;
  std::filesystem::create_directories(paths.lock.parent_path(), ec);
  std::unique_ptr<InstanceGuard> guard;
  if (auto claimed = InstanceGuard::claim(paths); !claimed) {
    // Without the guard the program still runs; the database's own lock keeps a second one away
    // from the data.
    std::fprintf(stderr, "Korvanta: no single-instance guard: %s\n", claimed.error().text.c_str());
  } else if (*claimed == nullptr) {
    if (auto signalled = signal_running_instance(paths); !signalled) {
      std::fprintf(stderr, "Korvanta is already running, but does not answer: %s\n", signalled.error().text.c_str());
    }
    return 0;
  } else {
    guard = std::move(*claimed);
  }

  // The desktop finds the program's entry and icon by this name (the window's class).
  g_set_prgname(std::string(context->identifier).c_str());
  if (!gtk_init_check(&argc, &argv)) return fatal("cannot open the display");

  SchemeHandler scheme(context->assets);
  MainWindow window(scheme, options.data_folder / "webview", context->window);
  ShellServices services(window);

  auto ipc = options.setup(services);
  if (!ipc) return fatal(ipc.error().text);
  scheme.set_ipc(std::move(*ipc));

  std::unique_ptr<SmokeProbe> probe = SmokeProbe::from_environment(window);
  PresentTarget target{guard.get(), &window, probe.get()};
  guint watch = 0;
  if (guard) watch = g_unix_fd_add(guard->listen_fd(), G_IO_IN, &on_instance_request, &target);

  g_signal_connect(window.window(), "destroy", G_CALLBACK(+[](GtkWidget*, gpointer) { gtk_main_quit(); }), nullptr);
  window.load();
  gtk_main();

  if (watch != 0) g_source_remove(watch);
  return 0;
}

}  // namespace korvanta::desktop::shell
