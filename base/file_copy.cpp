#include "base/file_copy.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "base/file_blocks.hpp"
#include "base/os_error.hpp"

namespace korvanta {

namespace {

class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  int get() const { return fd_; }

 private:
  int fd_;
};

// The kernel's copy cannot join every pair of file systems; these say so without having copied.
bool kernel_copy_unavailable(int error) {
  return error == EXDEV || error == EINVAL || error == ENOSYS || error == EOPNOTSUPP || error == EBADF;
}

std::error_code copy_through_buffer(int in, int out) {
  std::string buffer(file_block_bytes, '\0');
  for (;;) {
    const ssize_t got = ::read(in, buffer.data(), buffer.size());
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return last_os_error();
    if (got == 0) return {};
    for (ssize_t done = 0; done < got;) {
      const ssize_t put = ::write(out, buffer.data() + done, static_cast<std::size_t>(got - done));
      if (put < 0 && errno == EINTR) continue;
      if (put < 0) return last_os_error();
      done += put;
    }
  }
}

}  // namespace

std::error_code copy_file_bytes(const std::filesystem::path& from, const std::filesystem::path& to) {
  const Descriptor in(::open(from.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
  if (in.get() < 0) return last_os_error();
  struct stat info {};
  if (::fstat(in.get(), &info) != 0) return last_os_error();
  if (!S_ISREG(info.st_mode)) return not_regular_file_error();
  const Descriptor out(::open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOCTTY, 0644));
  if (out.get() < 0) return last_os_error();
  // A short copy is no failure: the next call copies on from where it stopped, and a full disk
  // answers ENOSPC there.
  for (bool first = true;; first = false) {
    const ssize_t copied = ::copy_file_range(in.get(), nullptr, out.get(), nullptr, file_block_bytes * 16, 0);
    if (copied > 0) continue;
    if (copied == 0) {
      // Some file systems answer 0 at once instead of copying; a buffer tells the end for sure.
      return first ? copy_through_buffer(in.get(), out.get()) : std::error_code();
    }
    if (errno == EINTR) continue;
    if (first && kernel_copy_unavailable(errno)) return copy_through_buffer(in.get(), out.get());
    return last_os_error();
  }
}

}  // namespace korvanta
