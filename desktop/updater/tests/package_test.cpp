// Downloading, verifying and installing a package, against a real https server.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include "desktop/updater/installer.hpp"
#include "desktop/updater/package.hpp"
#include "desktop/updater/tests/update_server.hpp"

namespace korvanta::desktop::updater {
namespace {

namespace fs = std::filesystem;
using testing::read_file;
using testing::SigningKey;
using testing::TempFolder;
using testing::TestHttpsServer;
using testing::write_file;

// One call of the progress callback, kept so that tests can look at the whole sequence.
struct Progressed {
  std::uint64_t downloaded;
  std::optional<std::uint64_t> total;
};

// Uses lstat, so a symbolic link would show its own mode and not its target's. The mask drops the
// file type and keeps the permission, set-id and sticky bits. If lstat fails, the zeroed struct
// gives 0.
unsigned mode_of(const fs::path& path) {
  struct stat s {};
  EXPECT_EQ(::lstat(path.c_str(), &s), 0) << path;
  return s.st_mode & 07777;
}

class PackageFetch : public ::testing::Test {
 protected:
  void SetUp() override {
    // Larger than libcurl's receive buffer, so it arrives in several chunks.
    for (int i = 0; package_.size() < 200'000; ++i) package_ += "line " + std::to_string(i) + " of the new program\n";
    // The copy that gets signed is separate from the one the server hands out, though both hold
    // the same bytes.
    write_file(folder_.path() / "signed", package_);
    server_.put("pkg", package_);
  }

  // The version goes into both the offer and the signed comment, so the offer passes as it is;
  // tests then change one field to break it.
  UpdateOffer offer(std::string_view version = "0.5.0") const {
    return UpdateOffer{std::string(version), std::nullopt, std::nullopt, server_.url("pkg"),
                       key_.sign(folder_.path() / "signed", "version:" + std::string(version))};
  }

  SystemResult<std::uint64_t> fetch(const UpdateOffer& o, std::uint64_t max_bytes = max_package_bytes) {
    // Tests that fetch in a loop must not see the chunks of the case before.
    progress_.clear();
    return fetch_package(
        HttpsClient(server_.ca_file()), o, parse_public_key(key_.public_key()).value(), partial_,
        [this](std::uint64_t downloaded, std::optional<std::uint64_t> total) { progress_.push_back({downloaded, total}); },
        max_bytes);
  }

  // The folder comes first: the server, the key and the partial path are all built from it, and it
  // outlives them.
  TempFolder folder_;
  TestHttpsServer server_{folder_.path() / "server"};
  SigningKey key_{folder_.path() / "key"};
  std::string package_;
  fs::path partial_ = folder_.path() / "korvanta.partial";
  std::vector<Progressed> progress_;
};

TEST_F(PackageFetch, StreamsIntoAPrivateFileReportingEachChunk) {
  auto fetched = fetch(offer());
  ASSERT_TRUE(fetched.has_value()) << fetched.error().text;
  EXPECT_EQ(*fetched, package_.size());
  EXPECT_EQ(read_file(partial_), package_);
  EXPECT_EQ(mode_of(partial_), 0600u);
  // With a single chunk the growth check below would have nothing to compare.
  ASSERT_GT(progress_.size(), 1u);
  for (std::size_t i = 0; i < progress_.size(); ++i) {
    if (i > 0) {
      // Strictly greater: each call must report new bytes, not repeat the last count.
      EXPECT_GT(progress_[i].downloaded, progress_[i - 1].downloaded);
    }
    // Compares an optional with a number, so a missing total fails as well.
    EXPECT_EQ(progress_[i].total, package_.size());
  }
  EXPECT_EQ(progress_.back().downloaded, package_.size());
}

// A chunked answer carries no Content-Length, so each call gets an empty total while the byte
// count still grows to the full size.
TEST_F(PackageFetch, WithoutAnAnnouncedSizeTheTotalIsUnknown) {
  server_.send_chunked("pkg");
  auto fetched = fetch(offer());
  ASSERT_TRUE(fetched.has_value()) << fetched.error().text;
  ASSERT_FALSE(progress_.empty());
  for (const auto& p : progress_) EXPECT_EQ(p.total, std::nullopt);
  EXPECT_EQ(progress_.back().downloaded, package_.size());
}

TEST_F(PackageFetch, AnyFailureLeavesNoFileBehind) {
  struct Case {
    std::string_view name;
    UpdateOffer offer;
    std::string error;
  };
  UpdateOffer replayed = offer("0.5.0");
  // The signature still names 0.5.0 and fits the package bytes, so only the version check can
  // refuse this offer.
  replayed.version = "0.6.0";
  UpdateOffer missing = offer();
  missing.url = server_.url("nothing-here");
  write_file(folder_.path() / "server" / "key.txt", "something else");
  UpdateOffer tampered = offer();
  // Signed with the right key and for the right version, but over other bytes, so the digest check
  // is the one that fails.
  tampered.signature = key_.sign(folder_.path() / "server" / "key.txt", "version:0.5.0");
  const Case cases[] = {
      {"signed for an older version", replayed, "the package signature was not made for version 0.6.0"},
      {"not found", missing, "cannot download the update: The requested URL returned error: 404"},
      {"signature of another file", tampered, "the package does not match its signature"},
  };
  for (const auto& c : cases) {
    auto fetched = fetch(c.offer);
    ASSERT_FALSE(fetched.has_value()) << c.name;
    EXPECT_EQ(fetched.error().text, c.error) << c.name;
    // Looks at the path itself without following links, so even a dangling link would count as
    // left behind.
    EXPECT_FALSE(fs::exists(fs::symlink_status(partial_))) << c.name;
  }
}

TEST_F(PackageFetch, ADownloadPastItsBoundIsStoppedAndLeavesNothing) {
  struct Case {
    std::string_view name;
    void (TestHttpsServer::*answer)(std::string_view) const;  // null: with its Content-Length
    std::uint64_t max_bytes;
    std::optional<std::string> error;  // none: fetched whole
  };
  const std::uint64_t size = package_.size();
  const std::string past_size = "the update package is larger than " + std::to_string(size - 1) + " bytes";
  // A bound of size - 1 makes the package exactly one byte too large, and a bound of size shows
  // that the limit itself is still allowed. The endless answer is cut at 1 << 20 = 1048576 bytes.
  const Case cases[] = {
      {"an answer that never ends", &TestHttpsServer::send_endless, 1 << 20,
       "the update package is larger than 1048576 bytes"},
      // Refused at the announcement, before any of the body is written.
      {"a length announced past the bound", nullptr, size - 1, past_size},
      {"no length, one byte past the bound", &TestHttpsServer::send_chunked, size - 1, past_size},
      {"exactly as large as the bound", &TestHttpsServer::send_chunked, size, std::nullopt},
  };
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    // A path of its own per case keeps the answer mode set for one case from reaching the next.
    const std::string path = "pkg-" + std::to_string(i);
    server_.put(path, package_);
    if (c.answer != nullptr) (server_.*c.answer)(path);
    UpdateOffer o = offer();
    o.url = server_.url(path);
    auto fetched = fetch(o, c.max_bytes);
    if (!c.error) {
      ASSERT_TRUE(fetched.has_value()) << c.name << ": " << fetched.error().text;
      EXPECT_EQ(*fetched, size) << c.name;
      continue;
    }
    ASSERT_FALSE(fetched.has_value()) << c.name;
    EXPECT_EQ(fetched.error().text, *c.error) << c.name;
    EXPECT_FALSE(fs::exists(fs::symlink_status(partial_))) << c.name;
    // Progress is reported after the write, so this also bounds what reached the disk.
    for (const auto& p : progress_) EXPECT_LE(p.downloaded, c.max_bytes) << c.name;
    if (c.answer == nullptr) {
      // No progress call means the announced length was refused at the first chunk, before
      // anything was written.
      EXPECT_TRUE(progress_.empty()) << c.name;
    }
  }
}

TEST_F(PackageFetch, ALeftoverIsReplacedAndALinkInItsPlaceIsNotFollowed) {
  const auto elsewhere = folder_.path() / "elsewhere";
  write_file(elsewhere, "must stay");
  // The link's target exists and has content, so a write through the link would show up in the
  // last check.
  fs::create_symlink(elsewhere, partial_);
  auto fetched = fetch(offer());
  ASSERT_TRUE(fetched.has_value()) << fetched.error().text;
  // The link was unlinked and a regular file created under its name.
  EXPECT_FALSE(fs::is_symlink(partial_));
  EXPECT_EQ(read_file(partial_), package_);
  EXPECT_EQ(read_file(elsewhere), "must stay");
}

TEST(ProgramFileInstaller, TheProgramFileIsReplacedKeepingItsMode) {
  TempFolder folder;
  const auto program = folder.path() / "korvanta";
  const auto package = package_path_for(program);
  EXPECT_EQ(package, folder.path() / "korvanta.partial");
  write_file(program, "old");
  fs::permissions(program, static_cast<fs::perms>(0750));
  write_file(package, "new");
  // The package has the mode a download gets. The program must end up with 0750 from the old file,
  // because 0600 would leave it without execute permission.
  fs::permissions(package, static_cast<fs::perms>(0600));

  ProgramFileInstaller installer;
  auto replaced = installer.replace(package, program);
  ASSERT_TRUE(replaced.has_value()) << replaced.error().text;
  EXPECT_EQ(read_file(program), "new");
  EXPECT_EQ(mode_of(program), 0750u);
  // The package is used up by the replacement; no second copy stays beside the program.
  EXPECT_FALSE(fs::exists(package));
}

TEST(ProgramFileInstaller, AFailedReplaceLeavesTheProgramFileAlone) {
  TempFolder folder;
  const auto package = folder.path() / "package";
  write_file(package, "new");
  const auto program_folder = folder.path() / "a-folder";
  fs::create_directory(program_folder);
  // With a file inside, the test can also see that the folder's content survived the failed
  // replacement.
  write_file(program_folder / "inside", "kept");

  ProgramFileInstaller installer;
  auto into_folder = installer.replace(package, program_folder);
  ASSERT_FALSE(into_folder.has_value());
  EXPECT_EQ(into_folder.error().text, "cannot replace the program file: Is a directory");
  EXPECT_EQ(read_file(program_folder / "inside"), "kept");

  // Replacing needs an existing program file to read first; without one it fails and does not
  // install the package as a new file.
  auto missing = installer.replace(package, folder.path() / "no-program");
  ASSERT_FALSE(missing.has_value());
  EXPECT_EQ(missing.error().text, "cannot read the program file: No such file or directory");
  EXPECT_FALSE(fs::exists(folder.path() / "no-program"));
}

}  // namespace
}  // namespace korvanta::desktop::updater
