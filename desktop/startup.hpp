// The start-up sequence that the window and the test harness both run: the data folder, the log
// and panic hook, the start banner, and the database opened into the application state.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "base/app_version.hpp"
#include "base/system_failure.hpp"
#include "desktop/app_state.hpp"
#include "desktop/secret_store.hpp"

namespace korvanta::desktop {

inline constexpr std::string_view product_name = "Korvanta";
inline constexpr std::string_view os_name = "linux";
#if defined(__x86_64__)
inline constexpr std::string_view arch_name = "x86_64";
#elif defined(__aarch64__)
inline constexpr std::string_view arch_name = "aarch64";
#else
#error "unsupported target architecture"
#endif

struct StartupOptions {
  // The harness's --data-dir; the window uses the desktop's data folder.
  std::optional<std::filesystem::path> data_dir;
};

// $XDG_DATA_HOME/app.korvanta.desktop, or ~/.local/share/app.korvanta.desktop when that variable
// is unset, empty or not absolute; the given folder instead when there is one.
SystemResult<std::filesystem::path> resolve_data_folder(const StartupOptions& options);

// The start banner: "Korvanta 0.4.0 started (linux x86_64)".
std::string start_banner();

// Strict about the data folder, forgiving about everything after it: a data folder that cannot be
// resolved or created ends start-up with the reason (nothing is logged, the log is not started);
// a logs folder that cannot be created leaves the program without log, panic hook and banner; a
// database that cannot be locked or opened is recorded in the state, which is always returned
// once the data folder exists.
SystemResult<std::unique_ptr<AppState>> setup_app(const StartupOptions& options, std::unique_ptr<SecretStore> secrets,
                                                  std::unique_ptr<mail::MailTransport> mail = nullptr);

}  // namespace korvanta::desktop
