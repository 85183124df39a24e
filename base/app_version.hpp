// The program's version, as the start banner, the app status, backups and the update check name it.
#pragma once

#include <string_view>

namespace korvanta {

inline constexpr std::string_view app_version = "0.4.0";

}  // namespace korvanta
