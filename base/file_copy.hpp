// Copying a file's bytes so that a failure is the operating system's own: libstdc++'s
// std::filesystem::copy_file turns a copy the disk cut short into "Input/output error", where the
// disk was only full.
#pragma once

#include <filesystem>
#include <system_error>

namespace korvanta {

// Creates or truncates `to` and copies every byte of the regular file `from` into it, in the
// kernel where it can (copy_file_range), else through a buffer. An empty error code on success,
// else the first failure's error ("No space left on device" when the disk fills up). Nothing is
// flushed; a failed copy leaves `to` cut short.
std::error_code copy_file_bytes(const std::filesystem::path& from, const std::filesystem::path& to);

}  // namespace korvanta
