/*
 * Keeps a single instance running and lets a later start call on it. claim takes an exclusive file
 * lock and then listens on a Unix socket beside it: the lock decides who is the running instance,
 * the socket only carries the signal. signal_running_instance merely connects, and that connection
 * is the whole message; the holder counts such connections with accept_requests. Both sides must
 * use the same InstancePaths.
 */
#include "desktop/shell/instance_guard.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "base/error.hpp"
#include "base/os_error.hpp"

namespace korvanta::desktop::shell {
namespace {

constexpr std::string_view kInstanceName = "app.korvanta.desktop.instance";

SystemResult<sockaddr_un> socket_address(const std::filesystem::path& path) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string text = path.string();
  // The terminating zero needs room too, so a length equal to the array is refused: with the 108
  // bytes of Linux, 107 characters fit.
  if (text.size() >= sizeof(address.sun_path)) return std::unexpected(SystemFailure{"socket path too long: " + text});
  std::memcpy(address.sun_path, text.c_str(), text.size() + 1);
  return address;
}

sockaddr* as_sockaddr(sockaddr_un& address) { return reinterpret_cast<sockaddr*>(&address); }

}  // namespace

InstancePaths instance_paths(const std::filesystem::path& data_folder) {
  std::filesystem::path folder = data_folder;
  // An unset, empty or relative value leaves the data folder in use. With /run/user/1000 the lock
  // is /run/user/1000/app.korvanta.desktop.instance, and the socket has ".socket" appended.
  if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime != nullptr && runtime[0] == '/') {
    folder = runtime;
  }
  const std::filesystem::path lock = folder / kInstanceName;
  return {lock, std::filesystem::path(lock.string() + ".socket")};
}

InstanceGuard::~InstanceGuard() {
  // The socket file goes first, while the lock still keeps a new start from binding its own.
  ::unlink(socket_.c_str());
  ::close(listen_fd_);
  ::close(lock_fd_);
}

// Answers a guard, null when another instance holds the lock, or an error. The failure paths close
// what was opened so far, which also gives up the lock.
SystemResult<std::unique_ptr<InstanceGuard>> InstanceGuard::claim(const InstancePaths& paths) {
  // Close-on-exec matters here: a program started from this one would otherwise inherit the
  // descriptor and could hold the lock after this process has ended.
  const int lock_fd = ::open(paths.lock.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (lock_fd < 0) return std::unexpected(SystemFailure{os_error_text("cannot open " + paths.lock.string(), errno)});
  // The lock, not the file's existence, marks a running instance. The file stays behind, but the
  // kernel drops the lock when the process ends, even after a crash.
  if (::flock(lock_fd, LOCK_EX | LOCK_NB) != 0) {
    // Saved first, as close may overwrite errno.
    const int error = errno;
    ::close(lock_fd);
    if (error == EWOULDBLOCK) return nullptr;
    return std::unexpected(SystemFailure{os_error_text("cannot lock " + paths.lock.string(), error)});
  }

  auto address = socket_address(paths.socket);
  if (!address) {
    ::close(lock_fd);
    return std::unexpected(std::move(address).error());
  }
  const int listen_fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (listen_fd < 0) {
    const int error = errno;
    ::close(lock_fd);
    return std::unexpected(SystemFailure{os_error_text("cannot create socket", error)});
  }
  // Holding the lock, any socket file there is a leftover of a start that ended without cleanup.
  ::unlink(paths.socket.c_str());
  if (::bind(listen_fd, as_sockaddr(*address), sizeof(sockaddr_un)) != 0 || ::listen(listen_fd, 8) != 0) {
    SystemFailure failure{os_error_text("cannot listen on " + paths.socket.string(), errno)};
    ::close(listen_fd);
    ::close(lock_fd);
    return std::unexpected(std::move(failure));
  }
  return std::unique_ptr<InstanceGuard>(new InstanceGuard(lock_fd, listen_fd, paths.socket));
}

// Empties the queue of waiting connections without blocking, since the listening socket is
// non-blocking. Three waiting starts give 3; an error other than EINTR ends the count as well.
int InstanceGuard::accept_requests() {
  int count = 0;
  for (;;) {
    const int fd = ::accept4(listen_fd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) {
      if (errno == EINTR) continue;
      return count;  // EAGAIN: nothing more waiting
    }
    ::close(fd);
    ++count;
  }
}

SystemResult<void> signal_running_instance(const InstancePaths& paths) {
  sockaddr_un address = TRY(socket_address(paths.socket));
  SystemFailure last_failure;
  // Forty attempts with pauses of 50 ms, about two seconds, bridge the moment when the other
  // instance holds the lock but does not listen yet.
  for (int attempt = 0; attempt < 40; ++attempt) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return std::unexpected(SystemFailure{os_error_text("cannot create socket", errno)});
    const int connected = ::connect(fd, as_sockaddr(address), sizeof(sockaddr_un));
    // Closing right after a successful connect loses nothing: the connection stays queued until
    // the other side accepts it.
    const int error = errno;
    ::close(fd);
    if (connected == 0) return {};
    last_failure.text = os_error_text("cannot reach the running instance at " + paths.socket.string(), error);
    // No socket file yet (ENOENT) or nobody listening on it (ECONNREFUSED) can pass, so these are
    // tried again; an error not listed here ends the attempts at once.
    if (error != ECONNREFUSED && error != ENOENT && error != EAGAIN) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return std::unexpected(std::move(last_failure));
}

}  // namespace korvanta::desktop::shell
