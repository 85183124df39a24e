// The harness's stand-in for the shell: no window and no desktop. It never launches a program;
// what a command would open is reported on standard error instead.
#pragma once

#include "desktop/app_handle.hpp"

namespace korvanta::desktop::harness {

class HarnessApp final : public AppHandle {
 public:
  std::expected<void, std::string> open_path(const std::filesystem::path& path) override;
};

}  // namespace korvanta::desktop::harness
