#include "desktop/harness/harness_app.hpp"

#include <iostream>

namespace korvanta::desktop::harness {

std::expected<void, std::string> HarnessApp::open_path(const std::filesystem::path& path) {
  std::cerr << "korvanta-harness: open " << path.string() << '\n';
  return {};
}

}  // namespace korvanta::desktop::harness
