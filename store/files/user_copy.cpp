#include "store/files/user_copy.hpp"

#include <fcntl.h>

#include <cerrno>
#include <cstring>

#include "store/files/file_io.hpp"

namespace korvanta::store {

std::expected<void, std::string> write_user_copy(const std::filesystem::path& path, std::string_view bytes) {
  UniqueFd fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
  if (!fd.is_open()) return std::unexpected(std::string(std::strerror(errno)));
  if (auto written = write_all(fd, bytes); !written) return std::unexpected(std::string(std::strerror(written.error())));
  if (const int error = fd.close(); error != 0) return std::unexpected(std::string(std::strerror(error)));
  return {};
}

}  // namespace korvanta::store
