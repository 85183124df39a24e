/*
 * Supplies the program's fixed identity, window settings and page assets, and builds them on a
 * thread with a chosen stack size. build_app_context hands the generator to run_on_own_thread,
 * waits for it, and turns a thread that could not start or a generator that threw into an exit
 * code and a notice. initial_window_geometry is independent of this and fits the configured window
 * to a screen.
 */
#include "desktop/shell/app_context.hpp"

#include <pthread.h>

#include <algorithm>
#include <exception>
#include <optional>

#include <fmt/format.h>

#include "base/app_folders.hpp"
#include "base/app_version.hpp"
#include "base/embedded_file.hpp"
#include "base/os_error.hpp"

KORVANTA_EMBED_FILE(korvanta_icon_32, KORVANTA_ICON_DIR "/32x32.png")
KORVANTA_EMBED_FILE(korvanta_icon_128, KORVANTA_ICON_DIR "/128x128.png")
KORVANTA_EMBED_FILE(korvanta_icon_256, KORVANTA_ICON_DIR "/128x128@2x.png")

namespace korvanta::desktop::shell {

namespace {

// Lives on the stack of run_on_own_thread, which joins the thread before it returns, so the raw
// pointers stay valid.
struct OwnThread {
  const std::function<void()>* task;
  const char* name;
};

void* run_task(void* data) {
  auto* thread = static_cast<OwnThread*>(data);
  // The result is ignored: a name over 15 characters is refused, and the task still runs.
  pthread_setname_np(pthread_self(), thread->name);
  (*thread->task)();
  return nullptr;
}

}  // namespace

AppContext generate_context() {
  // Static because the context holds only a span over this array, which must outlive the returned
  // value.
  static const WindowIcon icons[] = {
      {32, embedded_bytes(korvanta_icon_32_begin, korvanta_icon_32_end)},
      {128, embedded_bytes(korvanta_icon_128_begin, korvanta_icon_128_end)},
      {256, embedded_bytes(korvanta_icon_256_begin, korvanta_icon_256_end)},
  };
  return AppContext{
      .product_name = "Korvanta",
      .version = app_version,
      .identifier = app_identifier,
      .window = {.label = "main", .title = "Korvanta", .width = 1320, .height = 860, .min_width = 1024,
                 .min_height = 680, .icons = icons},
      .assets = assets::embedded_asset_table(),
  };
}

WindowGeometry initial_window_geometry(const WindowSettings& window, WindowSize work_area) {
  // A work area that tells nothing (a display that reports none) leaves the settings as they are.
  const bool known = work_area.width > 0 && work_area.height > 0;
  // With the settings above, a work area of 1280x720 gives a size of 1280x720 and keeps the
  // minimum of 1024x680; one of 1000x600 cuts both to 1000x600.
  auto fit = [&](int length, int room) { return known ? std::min(length, room) : length; };
  return WindowGeometry{{fit(window.width, work_area.width), fit(window.height, work_area.height)},
                        {fit(window.min_width, work_area.width), fit(window.min_height, work_area.height)}};
}

// The task must not let an exception out, since nothing in run_task catches it.
SystemResult<void> run_on_own_thread(std::size_t stack_bytes, const char* name, const std::function<void()>& task) {
  pthread_attr_t attributes;
  if (int error = pthread_attr_init(&attributes); error != 0) return std::unexpected(SystemFailure{os_error_text(error)});
  OwnThread thread{&task, name};
  pthread_t id{};
  // The pthread calls return their error instead of setting errno. A refused stack size skips the
  // creation, and the attributes are destroyed either way.
  int error = pthread_attr_setstacksize(&attributes, stack_bytes);
  if (error == 0) error = pthread_create(&id, &attributes, &run_task, &thread);
  pthread_attr_destroy(&attributes);
  if (error != 0) return std::unexpected(SystemFailure{os_error_text(error)});
  // The join also makes the task's writes visible here, so build_app_context can read its captured
  // locals without a lock.
  pthread_join(id, nullptr);
  return {};
}

Expected<AppContext, ContextFailure> build_app_context(const std::function<AppContext()>& generate) {
  std::optional<AppContext> context;
  std::string failure;
  auto ran = run_on_own_thread(context_stack_bytes, "app-context", [&] {
    // Nothing of the context may throw past its thread: the start reports it instead.
    try {
      context = generate();
    } catch (const std::exception& error) {
      failure = error.what();
    } catch (...) {
      failure = "unknown error";
    }
  });
  // Checked before the context, which is empty in this case too, but with no failure text to
  // report.
  if (!ran) {
    return std::unexpected(ContextFailure{1, fmt::format("unable to create thread with 8MiB stack: {}", ran.error().text)});
  }
  if (!context) {
    return std::unexpected(
        ContextFailure{101, fmt::format("Korvanta: the generated application context failed during its creation: {}", failure)});
  }
  return std::move(*context);
}

}  // namespace korvanta::desktop::shell
