// Reading files the program did not make itself: a user's choice, a backup folder. Such a path may
// name a FIFO, a device or a folder, whose open could wait for ever for a writer and whose bytes
// could never end; only a regular file is read.
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <optional>
#include <string_view>
#include <system_error>

namespace korvanta {

inline constexpr std::size_t file_block_bytes = 65536;

// The refusal of a path that names anything but a regular file: "not a regular file".
std::error_code not_regular_file_error();

// A regular file open for reading, and its size when it was opened. The caller owns `fd`.
struct RegularFile {
  int fd = -1;
  std::uint64_t size = 0;
};

// Opens without waiting for a writer, then keeps the descriptor only for a regular file; anything
// else is closed again and refused with not_regular_file_error().
std::expected<RegularFile, std::error_code> open_regular_file(const std::filesystem::path& path);

// Why a file could not be read to its end: the step ("open" or "read") and the system's error.
struct FileReadFailure {
  std::string_view step;
  std::error_code error;
};

// Hands the regular file's bytes to `block` from start to end, in blocks of at most 64 KiB; a path
// that names no regular file fails at "open".
std::optional<FileReadFailure> read_file_blocks(const std::filesystem::path& path,
                                                const std::function<void(std::string_view)>& block);

}  // namespace korvanta
