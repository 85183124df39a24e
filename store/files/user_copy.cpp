#include "store/files/user_copy.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "base/file_blocks.hpp"
#include "base/os_error.hpp"
#include "store/files/file_io.hpp"

namespace korvanta::store {

namespace {

// A folder answers as the system would; anything else but a regular file with the shared refusal.
std::string refusal_of(mode_t mode) { return S_ISDIR(mode) ? os_error_text(EISDIR) : not_regular_file_error().message(); }

}  // namespace

SystemResult<void> write_user_copy(const std::filesystem::path& path, std::string_view bytes) {
  struct stat info {};
  const bool existed = ::stat(path.c_str(), &info) == 0;
  if (existed && !S_ISREG(info.st_mode)) return std::unexpected(SystemFailure{refusal_of(info.st_mode)});
  // O_NONBLOCK: should a FIFO take the file's place meanwhile, the open answers at once. O_EXCL
  // tells a file made here from one that stood before, which alone may be removed on failure.
  const int flags = O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK | (existed ? 0 : O_CREAT | O_EXCL);
  UniqueFd fd(::open(path.c_str(), flags, 0644));
  if (!fd.is_open()) return std::unexpected(SystemFailure{os_error_text(errno)});
  auto fail = [&](std::string text) -> SystemResult<void> {
    if (!existed) {
      (void)fd.close();
      ::unlink(path.c_str());
    }
    return std::unexpected(SystemFailure{std::move(text)});
  };
  if (::fstat(fd.get(), &info) != 0) return fail(os_error_text(errno));
  if (!S_ISREG(info.st_mode)) return fail(refusal_of(info.st_mode));
  if (existed && ::ftruncate(fd.get(), 0) != 0) return fail(os_error_text(errno));
  if (auto written = write_all(fd, bytes); !written) return fail(os_error_text(written.error()));
  if (const int error = fd.close(); error != 0) return fail(os_error_text(error));
  return {};
}

}  // namespace korvanta::store
