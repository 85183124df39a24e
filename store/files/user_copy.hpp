// A copy of a stored file written where the user chose in a save dialog.
#pragma once

#include <expected>
#include <filesystem>
#include <string>
#include <string_view>

namespace korvanta::store {

// Written in place, as any program saves to a path the user picked: the file created or emptied,
// the bytes written, closed; no temporary file, no sync, no rename. What was written before a
// failure stays. The failure is the system's error text.
std::expected<void, std::string> write_user_copy(const std::filesystem::path& path, std::string_view bytes);

}  // namespace korvanta::store
