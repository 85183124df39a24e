// The per-user folders of the program, by the XDG base directory rules: the data folder holds what
// the program keeps, the cache folder what it may rebuild at any time (fonts, printed logos, viewer
// copies).
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "base/system_failure.hpp"
#include "base/expected.hpp"

namespace korvanta {

inline constexpr std::string_view app_identifier = "app.korvanta.desktop";

// $HOME, or the user database's home folder when HOME is unset or empty.
std::optional<std::filesystem::path> home_folder();

// $XDG_DATA_HOME/app.korvanta.desktop, or ~/.local/share/app.korvanta.desktop when that variable
// is unset, empty or not absolute (the XDG rules ignore a relative one).
SystemResult<std::filesystem::path> application_data_folder();

// $XDG_CACHE_HOME/app.korvanta.desktop, or ~/.cache/app.korvanta.desktop, by the same rule.
SystemResult<std::filesystem::path> application_cache_folder();

}  // namespace korvanta
