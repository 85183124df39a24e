// Copying a file's bytes: whole, and a failure told by the operating system's own error, a full
// disk as "No space left on device".
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "base/file_copy.hpp"
#include "base/tests/small_tmpfs.hpp"
#include "base/tests/temp_folder.hpp"

namespace korvanta {
namespace {

namespace fs = std::filesystem;

std::string bytes_of(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream all;
  all << in.rdbuf();
  return all.str();
}

// Two MiB and a little: more than one round of the kernel's copy.
std::string large_content() {
  std::string bytes;
  for (int i = 0; bytes.size() < 2 * 1024 * 1024 + 17; ++i) bytes += std::to_string(i) + ",";
  return bytes;
}

TEST(CopyFileBytes, CopiesEveryByteOverWhatStoodThere) {
  testing::TempFolder folder;
  const std::string content = large_content();
  std::ofstream(folder.path() / "from", std::ios::binary) << content;
  std::ofstream(folder.path() / "to", std::ios::binary) << std::string(3 * 1024 * 1024, 'x');
  EXPECT_EQ(copy_file_bytes(folder.path() / "from", folder.path() / "to"), std::error_code());
  EXPECT_EQ(bytes_of(folder.path() / "to"), content);

  std::ofstream(folder.path() / "empty", std::ios::binary);
  EXPECT_EQ(copy_file_bytes(folder.path() / "empty", folder.path() / "to"), std::error_code());
  EXPECT_EQ(fs::file_size(folder.path() / "to"), 0u);
}

TEST(CopyFileBytes, AFailureIsTheSystemsOwn) {
  testing::TempFolder folder;
  ASSERT_EQ(::mkfifo((folder.path() / "fifo").c_str(), 0600), 0);
  std::ofstream(folder.path() / "from") << "bytes";
  struct Case {
    std::string_view name;
    fs::path from;
    fs::path to;
    std::string message;
  };
  const Case cases[] = {
      {"missing source", folder.path() / "missing", folder.path() / "to", "No such file or directory"},
      // Refused at once instead of waiting for a writer.
      {"a FIFO as source", folder.path() / "fifo", folder.path() / "to", "not a regular file"},
      {"a target in a missing folder", folder.path() / "from", folder.path() / "nowhere" / "to",
       "No such file or directory"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(copy_file_bytes(c.from, c.to).message(), c.message) << c.name;
  }
}

// The disk has room for part of the file: the copy stops where it fills, with ENOSPC.
TEST(CopyFileBytes, AFullDiskIsNoSpaceLeft) {
  testing::TempFolder folder;
  const testing::SmallTmpfs disk(folder.path() / "disk", 256 * 1024);
  if (!disk.skip_reason().empty()) GTEST_SKIP() << disk.skip_reason();
  std::ofstream(folder.path() / "from", std::ios::binary) << large_content();
  const std::error_code copied = copy_file_bytes(folder.path() / "from", folder.path() / "disk" / "to");
  EXPECT_EQ(copied, std::errc::no_space_on_device);
  EXPECT_EQ(copied.message(), "No space left on device");
}

}  // namespace
}  // namespace korvanta
