// Fetching the update package: streamed into `<program file>.partial`, flushed, then checked
// against its signature. Only a package that passed every check stays on the disk.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "base/system_failure.hpp"
#include "desktop/updater/https_client.hpp"
#include "desktop/updater/minisign.hpp"
#include "desktop/updater/release.hpp"

namespace korvanta::desktop::updater {

// The program file's path with ".partial" appended.
std::filesystem::path package_path_for(const std::filesystem::path& program_file);

// Called once per chunk received: the bytes so far and the size the server announced.
using Progress = std::function<void(std::uint64_t downloaded, std::optional<std::uint64_t> total)>;

// Writes the package to `partial` (a leftover is replaced; the new file is created with mode 0600,
// never through a symbolic link), flushes it and verifies it for the offered version. Answers the
// number of bytes; on any failure the file is removed. A package announced larger than
// `max_bytes`, or that goes on past it, is stopped there: a server that never ends its answer must
// not fill the disk.
SystemResult<std::uint64_t> fetch_package(const HttpsClient& client, const UpdateOffer& offer, const PublicKey& key,
                                          const std::filesystem::path& partial, const Progress& progress,
                                          std::uint64_t max_bytes);

}  // namespace korvanta::desktop::updater
