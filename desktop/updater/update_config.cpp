/*
 * Turns raw settings into a usable configuration or none, and fills a platform's values into the
 * endpoint. Placeholders are left in the configuration and replaced only when release_address is
 * called.
 */
#include "desktop/updater/update_config.hpp"

#include <array>
#include <utility>

namespace korvanta::desktop::updater {

std::optional<UpdateConfig> checked_update_config(const UpdateSettings& settings) {
  if (!settings.endpoint.starts_with("https://")) return std::nullopt;
  auto key = parse_public_key(settings.public_key);
  if (!key) return std::nullopt;
  return UpdateConfig{settings.endpoint, *key, settings.ca_file, settings.max_package_bytes};
}

std::string release_address(std::string_view endpoint, const Platform& platform) {
  const std::array<std::pair<std::string_view, std::string_view>, 4> placeholders = {{
      {"{{current_version}}", platform.current_version},
      {"{{target}}", platform.target},
      {"{{arch}}", platform.arch},
      {"{{bundle_type}}", platform.bundle_type},
  }};
  std::string address;
  std::size_t i = 0;
  // One pass from left to right: an inserted value is not searched again, so a value that itself
  // contains "{{arch}}" stays as it is. Text matching no placeholder moves on by one character.
  while (i < endpoint.size()) {
    bool replaced = false;
    for (const auto& [name, value] : placeholders) {
      if (endpoint.substr(i).starts_with(name)) {
        address += value;
        i += name.size();
        replaced = true;
        break;
      }
    }
    if (!replaced) address += endpoint[i++];
  }
  return address;
}

}  // namespace korvanta::desktop::updater
