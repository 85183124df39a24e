// A small tmpfs mounted over a folder for as long as the object lives, for the tests of a full
// disk. Mounting needs root: where the test may not mount, skip_reason() says why and the test
// skips. Where it can, the mount is made in a mount namespace of the test process's own, so that
// nothing else on the machine sees it and it goes with the process however the test ends.
#pragma once

#include <sched.h>
#include <sys/mount.h>

#include <cerrno>
#include <cstddef>
#include <cstring>
#include <filesystem>
#include <string>

namespace korvanta::testing {

class SmallTmpfs {
 public:
  SmallTmpfs(const std::filesystem::path& at, std::size_t bytes) : at_(at) {
    std::filesystem::create_directories(at_);
    // Without a namespace of its own (unshare refused) the mount is made where the process is,
    // and undone by the destructor.
    if (::unshare(CLONE_NEWNS) == 0) ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr);
    const std::string options = "size=" + std::to_string(bytes);
    if (::mount("tmpfs", at_.c_str(), "tmpfs", 0, options.c_str()) != 0) {
      skip_reason_ = "a tmpfs cannot be mounted here: " + std::string(std::strerror(errno));
    }
  }
  SmallTmpfs(const SmallTmpfs&) = delete;
  SmallTmpfs& operator=(const SmallTmpfs&) = delete;
  ~SmallTmpfs() {
    if (skip_reason_.empty()) ::umount2(at_.c_str(), MNT_DETACH);
  }

  // Empty when the tmpfs is mounted.
  const std::string& skip_reason() const { return skip_reason_; }

 private:
  std::filesystem::path at_;
  std::string skip_reason_;
};

}  // namespace korvanta::testing
