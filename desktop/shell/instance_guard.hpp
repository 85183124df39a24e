// One running Korvanta per user: the first start holds an flock on an instance file and listens
// on a Unix socket beside it; a later start finds the lock taken, connects to the socket (the
// connection itself is the request "present your window") and ends.
//
// flock, not fcntl locks: a process loses an fcntl lock when it closes any descriptor of the
// file, an flock lives with its own descriptor. Both descriptors are O_CLOEXEC, so programs the
// shell starts (a file manager) do not inherit the lock.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "base/system_failure.hpp"

namespace korvanta::desktop::shell {

struct InstancePaths {
  std::filesystem::path lock;
  std::filesystem::path socket;
};

// Under $XDG_RUNTIME_DIR when it is set and absolute, else in the data folder.
InstancePaths instance_paths(const std::filesystem::path& data_folder);

class InstanceGuard {
 public:
  InstanceGuard(const InstanceGuard&) = delete;
  InstanceGuard& operator=(const InstanceGuard&) = delete;
  ~InstanceGuard();

  // The first start: the guard, holding the lock and listening. Another process holding the lock:
  // null. An error when the lock or the socket cannot be set up.
  static SystemResult<std::unique_ptr<InstanceGuard>> claim(const InstancePaths& paths);

  // The listening socket (non-blocking), to watch for readability on the main loop.
  int listen_fd() const { return listen_fd_; }

  // Takes every waiting request; answers how many there were.
  int accept_requests();

 private:
  InstanceGuard(int lock_fd, int listen_fd, std::filesystem::path socket)
      : lock_fd_(lock_fd), listen_fd_(listen_fd), socket_(std::move(socket)) {}

  int lock_fd_;
  int listen_fd_;
  std::filesystem::path socket_;
};

// A later start: asks the running instance to present its window. The running one may hold the
// lock a moment before it listens, so a refused connection is retried for about two seconds.
SystemResult<void> signal_running_instance(const InstancePaths& paths);

}  // namespace korvanta::desktop::shell
