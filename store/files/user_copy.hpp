// A file written where the user chose in a save dialog: a copy of a stored file, a report, the
// export of all data.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "base/system_failure.hpp"
#include "base/expected.hpp"

namespace korvanta::store {

// Written in place, as any program saves to a path the user picked: an existing regular file
// emptied, or a new one created, the bytes written, closed; no temporary file, no sync, no rename,
// and no folder created. The path must name a regular file or nothing: a folder, a FIFO or a
// device is refused before anything is written, and opening never waits for a reader. A file this
// call created is removed again when the write fails; an existing one keeps what was written. The
// failure is the system's error text ("not a regular file" for a FIFO or a device).
SystemResult<void> write_user_copy(const std::filesystem::path& path, std::string_view bytes);

}  // namespace korvanta::store
