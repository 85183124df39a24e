// Installing a verified package, behind an interface so the command's sequence can be tested
// without replacing a program or ending the test. The program is one executable file: installing
// means putting the package in its place and starting it again.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "base/system_failure.hpp"

namespace korvanta::desktop::updater {

class Installer {
 public:
  virtual ~Installer() = default;

  // Puts the package in the place of the program file; on failure the program file is unchanged.
  virtual SystemResult<void> replace(const std::filesystem::path& package,
                                     const std::filesystem::path& program_file) = 0;

  // Replaces this process by a new run of the program file with `arguments` (argv, the first one
  // included). Comes back only when that cannot be done, or from a stand-in that did not.
  virtual SystemResult<void> restart(const std::filesystem::path& program_file,
                                     const std::vector<std::string>& arguments) = 0;
};

// The real one. replace: the package takes the program file's permission bits, is flushed, renamed
// over the program file, and the folder is flushed, so after a crash either the old or the new
// program stands there whole. restart: exec of the program file's path (not /proc/self/exe, which
// still names the replaced file). Every descriptor of the program is opened close-on-exec, so
// the new process finds the database lock, the instance guard and the log free.
class ProgramFileInstaller final : public Installer {
 public:
  SystemResult<void> replace(const std::filesystem::path& package, const std::filesystem::path& program_file) override;
  SystemResult<void> restart(const std::filesystem::path& program_file,
                             const std::vector<std::string>& arguments) override;
};

// What an installation replaces and how the program is started again: the program file as
// resolved once at start-up, the process's arguments, and the installer that does it.
struct InstallTarget {
  std::filesystem::path program_file;
  std::vector<std::string> arguments;
  std::shared_ptr<Installer> installer;
};

}  // namespace korvanta::desktop::updater
