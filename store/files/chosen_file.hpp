// Reading a file the user chose in a dialog. The path comes from outside: it may name a FIFO, a
// device or a file that grows while it is read, and none of those may hang the import or fill the
// memory.
#pragma once

#include <filesystem>
#include <string>

#include "base/error.hpp"

namespace korvanta::store {

// Opens the path once (without waiting for a writer, so a FIFO cannot block), requires a regular
// file (else the storage error "read file: not a regular file"), refuses one whose size is above
// max_import_bytes with "file_too_large" before reading, and reads at most max_import_bytes + 1
// bytes, so a caller's size check still sees a file that grew meanwhile. Other failures are the
// storage error "read file: " and the system's text.
Result<std::string> read_chosen_file(const std::filesystem::path& path);

}  // namespace korvanta::store
