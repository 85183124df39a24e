// Reading a file the user chose in a dialog. The path comes from outside: it may name a FIFO, a
// device or a file that grows while it is read, and none of those may hang the import or fill the
// memory.
#pragma once

#include <filesystem>
#include <string>

#include "base/error.hpp"

namespace korvanta::store {

// Opens the path once (without waiting for a writer, so a FIFO cannot block; a link is followed),
// requires a regular file (else the storage error "read file: not a regular file"), and refuses
// one above max_import_bytes with "file_too_large", by its size before reading and by the bytes
// read should it grow meanwhile. Other failures are the storage error "read file: " and the
// system's text.
Result<std::string> read_chosen_file(const std::filesystem::path& path);

}  // namespace korvanta::store
