// What the program knows of itself before anything runs: its identity, its one window with its
// icons, and the page it serves. Pure data compiled into the program; nothing in it is read from
// disk or changes once built.
#pragma once

#include <cstddef>
#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "base/expected.hpp"
#include "base/system_failure.hpp"
#include "desktop/assets/asset_table.hpp"

namespace korvanta::desktop::shell {

struct WindowIcon {
  int size;                             // square, in pixels
  std::span<const unsigned char> png;
};

struct WindowSettings {
  std::string_view label;  // "main": the window a second start brings to the front
  std::string_view title;
  // Logical pixels. The size is where the window opens on a screen that has the room
  // (initial_window_size); the window is never made smaller than the minimum.
  int width;
  int height;
  int min_width;
  int min_height;
  std::span<const WindowIcon> icons;  // from the smallest up
};

struct AppContext {
  std::string_view product_name;
  std::string_view version;
  std::string_view identifier;  // names the data folder, the cache, the secrets and the desktop entry
  WindowSettings window;
  assets::AssetTable assets;
};

// The context compiled into this program.
AppContext generate_context();

struct WindowSize {
  int width;
  int height;
  friend bool operator==(const WindowSize&, const WindowSize&) = default;
};

struct WindowGeometry {
  WindowSize size;
  WindowSize minimum;
  friend bool operator==(const WindowGeometry&, const WindowGeometry&) = default;
};

// Where the window opens on a screen whose work area (the screen less its panels) is `work_area`:
// at the settings' size where that fits, else at the work area, and with the minimum cut down
// likewise, so that no part of the window opens beyond the screen's edge.
WindowGeometry initial_window_geometry(const WindowSettings& window, WindowSize work_area);

// The context is built on a thread of its own with this stack, never on the main thread, and the
// start waits for it.
inline constexpr std::size_t context_stack_bytes = std::size_t{8} * 1024 * 1024;

// How the program ends when the context cannot be built: the line for standard error and the
// exit code.
struct ContextFailure {
  int exit_code;
  std::string notice;
};

// Runs `generate` on a thread named "app-context" with a stack of context_stack_bytes and waits
// for it. A thread that cannot be created ends the start with "unable to create thread with 8MiB
// stack" (and the system's reason), exit code 1; a `generate` that throws, with a one-line notice
// and exit code 101.
Expected<AppContext, ContextFailure> build_app_context(const std::function<AppContext()>& generate = generate_context);

// Runs `task` on a new thread named `name` (at most 15 characters) with a stack of `stack_bytes`
// and waits for it to end. The error is the system's reason when the thread cannot be created.
SystemResult<void> run_on_own_thread(std::size_t stack_bytes, const char* name, const std::function<void()>& task);

}  // namespace korvanta::desktop::shell
