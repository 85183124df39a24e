// Where updates come from and who signs them. The build settings KORVANTA_UPDATE_ENDPOINT and
// KORVANTA_UPDATE_PUBLIC_KEY are empty by default, and the configuration fails closed: anything
// short of an https endpoint and a valid minisign key means updates are not configured, and then
// nothing is ever asked of the network.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "desktop/updater/minisign.hpp"

namespace korvanta::desktop::updater {

// No update package is larger: the program is one executable of a few dozen megabytes.
inline constexpr std::uint64_t max_package_bytes = std::uint64_t{1} << 30;

// The settings as given, unchecked: from the build, or from the test harness's options.
struct UpdateSettings {
  std::string endpoint;
  std::string public_key;
  // Trusted in place of the system's certificate store (the harness's test server); none: the
  // system's store.
  std::optional<std::filesystem::path> ca_file;
  // Where a download is stopped; only the harness sets another, to try the bound without a
  // gigabyte.
  std::uint64_t max_package_bytes = updater::max_package_bytes;
};

struct UpdateConfig {
  // May hold the placeholders {{current_version}}, {{target}}, {{arch}} and {{bundle_type}}.
  std::string endpoint;
  PublicKey public_key;
  std::optional<std::filesystem::path> ca_file;
  std::uint64_t max_package_bytes = updater::max_package_bytes;
};

// The settings compiled into this build.
UpdateSettings build_update_settings();

// None unless the endpoint starts with "https://" and the key is a minisign Ed25519 public key
// (parse_public_key).
std::optional<UpdateConfig> checked_update_config(const UpdateSettings& settings);

// What the endpoint's placeholders stand for.
struct Platform {
  std::string_view current_version;
  std::string_view target;
  std::string_view arch;
  std::string_view bundle_type;
};

// The endpoint with every placeholder replaced.
std::string release_address(std::string_view endpoint, const Platform& platform);

}  // namespace korvanta::desktop::updater
