/*
 * Swaps the program file for the package with a rename, then replaces the running process with
 * exec. Everything that can fail in replace comes before or at the rename, so an error means the
 * old program still stands. restart relies on replace having given the file its execute
 * permission.
 */
#include "desktop/updater/installer.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "base/file_sync.hpp"
#include "base/os_error.hpp"

namespace korvanta::desktop::updater {

SystemResult<void> ProgramFileInstaller::replace(const std::filesystem::path& package,
                                                 const std::filesystem::path& program_file) {
  struct stat program {};
  if (::stat(program_file.c_str(), &program) != 0) {
    return std::unexpected(SystemFailure{os_error_text("cannot read the program file", errno)});
  }
  // O_NOFOLLOW makes the open fail if the package path is a symbolic link.
  const int fd = ::open(package.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return std::unexpected(SystemFailure{os_error_text("cannot open the update package", errno)});
  // The mask drops the file type: mode 0100755 becomes 0755. The flush has to precede the rename,
  // or a crash could leave the program's name on incomplete contents.
  if (::fchmod(fd, program.st_mode & 07777) != 0 || ::fsync(fd) != 0) {
    // Saved first, because close may overwrite errno.
    const int error = errno;
    ::close(fd);
    return std::unexpected(SystemFailure{os_error_text("cannot prepare the update package", error)});
  }
  ::close(fd);
  if (::rename(package.c_str(), program_file.c_str()) != 0) {
    return std::unexpected(SystemFailure{os_error_text("cannot replace the program file", errno)});
  }
  // The new program is in place; a folder that cannot be flushed only loses durability.
  (void)sync_parent_folder(program_file);
  return {};
}

SystemResult<void> ProgramFileInstaller::restart(const std::filesystem::path& program_file,
                                                 const std::vector<std::string>& arguments) {
  // The pointers refer to the strings in `arguments`, which must outlive the call; execv needs the
  // closing null.
  std::vector<char*> argv;
  argv.reserve(arguments.size() + 1);
  for (const auto& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  // What this process wrote must reach its readers before the process is replaced.
  std::fflush(nullptr);
  ::execv(program_file.c_str(), argv.data());
  // execv returns only when it fails.
  return std::unexpected(SystemFailure{os_error_text("cannot start the updated program", errno)});
}

}  // namespace korvanta::desktop::updater
