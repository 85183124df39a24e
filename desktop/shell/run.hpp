// The program's run: the context built on its own thread, one instance per user, GTK, the window
// on the embedded front end, the set-up step, the main loop. Returns the process's exit code when
// the window has closed.
#pragma once

#include <filesystem>
#include <functional>
#include <string>

#include "base/system_failure.hpp"
#include "desktop/shell/scheme_handler.hpp"
#include "desktop/shell/shell_services.hpp"

namespace korvanta::desktop::shell {

// The command layer's set-up, run on the main thread once the window exists and before the page
// is loaded; it answers how commands are run, or the reason the program cannot start.
using SetupStep = std::function<SystemResult<IpcHandler>(ShellServices& services)>;

struct ShellOptions {
  std::filesystem::path data_folder;
  SetupStep setup;
};

int run_shell(int argc, char** argv, ShellOptions options);

}  // namespace korvanta::desktop::shell
