// What a user or another program may do to the lock file under a running holder: the lock must
// hold through each, in the lock's own test and in the harness's second-process test alike.
#pragma once

#include <array>
#include <filesystem>
#include <fstream>

namespace korvanta::store::testing {

struct LockFileChange {
  const char* name;
  void (*change)(const std::filesystem::path& lock);
};

inline constexpr std::array<LockFileChange, 2> kLockFileChanges{{
    {"deleted", [](const std::filesystem::path& lock) { std::filesystem::remove(lock); }},
    {"replaced",
     [](const std::filesystem::path& lock) {
       const std::filesystem::path other = lock.string() + ".new";
       { std::ofstream created(other); }
       std::filesystem::rename(other, lock);
     }},
}};

}  // namespace korvanta::store::testing
