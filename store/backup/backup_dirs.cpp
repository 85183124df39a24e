#include "store/backup/backup_dirs.hpp"

#include <system_error>

#include "base/utf8.hpp"
#include "store/backup/manifest.hpp"

namespace korvanta::store {

namespace fs = std::filesystem;

std::vector<std::string> list_backup_dirs(const fs::path& folder) {
  std::vector<std::string> names;
  std::error_code ec;
  fs::directory_iterator it(folder, ec);
  for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
    std::string name = it->path().filename().native();
    if (check_utf8(name)) continue;
    if (name.starts_with(backup_name_prefix) && !name.ends_with(".partial")) names.push_back(std::move(name));
  }
  return names;
}

}  // namespace korvanta::store
