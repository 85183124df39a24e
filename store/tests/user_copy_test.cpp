// Writing a file where the user chose: only that path is written, a target that is no regular file
// is refused before anything happens, and a write that fails takes back the file it created.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>
#include <string>
#include <vector>

#include "store/files/file_io.hpp"
#include "store/files/user_copy.hpp"
#include "store/tests/backup_fixture.hpp"

namespace korvanta::store {
namespace {

namespace fs = std::filesystem;
using testing::file_text;
using testing::FolderFixture;
using testing::folder_listing;
using testing::put_file;

std::string failure_of(const Expected<void, std::string>& written) { return written ? "<ok>" : written.error(); }

class UserCopy : public FolderFixture {};

TEST_F(UserCopy, OnlyARegularFileOrNothingAtThePathIsWritten) {
  put_file(folder / "alt.pdf", "an earlier and much longer file than the new one");
  put_file(folder / "neu.partial", "the user's own");
  fs::create_directory(folder / "ordner.pdf");
  ASSERT_EQ(::mkfifo((folder / "pipe.pdf").c_str(), 0600), 0);
  // A reader at the FIFO, so that a writer that opens it does not wait and the test fails at once.
  const UniqueFd reader(::open((folder / "pipe.pdf").c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
  ASSERT_TRUE(reader.is_open());
  fs::create_symlink(folder / "alt.pdf", folder / "verweis.pdf");
  const auto before = folder_listing(folder);

  struct Case {
    fs::path target;
    std::string error;
  };
  const std::vector<Case> refused = {
      {folder / "ordner.pdf", "Is a directory"},
      {folder / "pipe.pdf", "not a regular file"},
      {"/dev/null", "not a regular file"},
      {folder / "fehlt" / "neu.pdf", "No such file or directory"},
      {folder / "alt.pdf" / "neu.pdf", "Not a directory"},
  };
  for (const auto& c : refused) EXPECT_EQ(failure_of(write_user_copy(c.target, "bytes")), c.error) << c.target;
  EXPECT_EQ(folder_listing(folder), before);

  EXPECT_EQ(failure_of(write_user_copy(folder / "neu.pdf", "new bytes")), "<ok>");
  EXPECT_EQ(file_text(folder / "neu.pdf"), "new bytes");
  EXPECT_EQ(file_text(folder / "neu.partial"), "the user's own");
  // Through a link the file it names is written, as any program saves over a linked file.
  EXPECT_EQ(failure_of(write_user_copy(folder / "verweis.pdf", "short")), "<ok>");
  EXPECT_EQ(file_text(folder / "alt.pdf"), "short");
  EXPECT_TRUE(fs::is_symlink(folder / "verweis.pdf"));
  EXPECT_TRUE(fs::is_fifo(folder / "pipe.pdf"));
}

// The file size limit makes the write itself fail after its first bytes.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    ::getrlimit(RLIMIT_FSIZE, &old_);
    old_handler_ = std::signal(SIGXFSZ, SIG_IGN);
    const rlimit limited{bytes, old_.rlim_max};
    ::setrlimit(RLIMIT_FSIZE, &limited);
  }
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;
  ~FileSizeLimit() {
    ::setrlimit(RLIMIT_FSIZE, &old_);
    std::signal(SIGXFSZ, old_handler_);
  }

 private:
  rlimit old_{};
  void (*old_handler_)(int) = SIG_DFL;
};

TEST_F(UserCopy, AFailedWriteRemovesTheFileItCreatedAndLeavesAnExistingOneAsWritten) {
  put_file(folder / "alt.json", "an earlier file");
  const std::string bytes(64, 'x');
  {
    const FileSizeLimit limit(16);
    EXPECT_EQ(failure_of(write_user_copy(folder / "neu.json", bytes)), "File too large");
    EXPECT_EQ(failure_of(write_user_copy(folder / "alt.json", bytes)), "File too large");
  }
  EXPECT_FALSE(fs::exists(folder / "neu.json"));
  EXPECT_EQ(file_text(folder / "alt.json"), std::string(16, 'x'));
}

}  // namespace
}  // namespace korvanta::store
