// Reading files that may not be what their name promises: a user's choice, a backup folder, and
// the program's own file store and caches, where anything may have been put in a file's place.
// Such a path may name a FIFO, a device, a folder or a link to one, whose open could wait for ever
// for a writer and whose bytes could never end; only a regular file is read, and never more of it
// than its reader allows.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

#include "base/expected.hpp"

namespace korvanta {

inline constexpr std::size_t file_block_bytes = 65536;

// The refusal of a path that names anything but a regular file: "not a regular file".
std::error_code not_regular_file_error();

// Whether a symbolic link in the path's last place is followed. A path the user chose is followed
// as any program follows it; a file the program keeps itself is never a link, and one found there
// is refused like any other thing that is not a regular file.
enum class Links : bool { follow, refuse };

// The whole of a regular file of at most `max_bytes` bytes. The open never waits for a writer,
// and anything but a regular file is refused with not_regular_file_error(). A longer file is
// refused by its size before anything is read, and no more than max_bytes + 1 bytes are ever read,
// so that a file that grows meanwhile is refused the same way: with std::errc::file_too_large
// ("File too large"). Memory is bounded by max_bytes whatever the path names. Other failures are
// the system's error of the open or the read.
Expected<std::string, std::error_code> read_regular_file(const std::filesystem::path& path,
                                                         std::uint64_t max_bytes, Links links);

// Why a file could not be read to its end: the step ("open" or "read") and the system's error.
struct FileReadFailure {
  std::string_view step;
  std::error_code error;
};

// Hands the regular file's bytes to `block` from start to end, in blocks of at most 64 KiB, however
// long it is (a link is followed); a path that names no regular file fails at "open".
std::optional<FileReadFailure> read_file_blocks(const std::filesystem::path& path,
                                                const std::function<void(std::string_view)>& block);

}  // namespace korvanta
