// Streaming a file through a digest without holding it in memory.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string_view>
#include <system_error>

namespace korvanta {

inline constexpr std::size_t file_block_bytes = 65536;

// Why a file could not be read to its end: the step ("open" or "read") and the system's error.
struct FileReadFailure {
  std::string_view step;
  std::error_code error;
};

// Hands the file's bytes to `block` from start to end, in blocks of at most 64 KiB.
std::optional<FileReadFailure> read_file_blocks(const std::filesystem::path& path,
                                                const std::function<void(std::string_view)>& block);

}  // namespace korvanta
