/*
 * Exercises the files kept beside the database, on real folders: their paths, the writing and
 * reading of stored copies, and the import of photos chosen by the user. Content is stored under
 * its SHA-256, and a read proves the bytes against that name, so the tests damage or replace the
 * file at that path and look at the answer. Writes go through a temporary .partial name, which
 * several tests occupy beforehand. Where a FIFO could block a call, the call runs on another
 * thread and is waited for with a limit of ten seconds.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <future>
#include <sstream>
#include <thread>

#include <gtest/gtest.h>

#include "base/sha256.hpp"
#include "store/files/chosen_file.hpp"
#include "store/files/file_store.hpp"
#include "store/files/photo_files.hpp"
#include "store/tests/image_fixtures.hpp"
#include "store/tests/store_fixture.hpp"

namespace korvanta::store {
namespace {

namespace fs = std::filesystem;
using namespace korvanta::store::testing;
using images::MediaType;
using images::PixelLayout;

// Creates or truncates the file but no parent folders. The temporary stream closes at the end of
// the statement, so the bytes are on file when a caller resizes or reads it next.
void write_file(const fs::path& path, std::string_view bytes) { std::ofstream(path, std::ios::binary) << bytes; }

// A file that cannot be opened reads as an empty string.
std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return std::move(bytes).str();
}

// Files below `folder`, as paths relative to it.
std::vector<std::string> tree(const fs::path& folder) {
  std::vector<std::string> out;
  if (!fs::exists(folder)) return out;
  // Folders are listed along with the files, which is why expected lists name "attachments" and
  // "attachments/ab" too.
  for (const auto& entry : fs::recursive_directory_iterator(folder)) out.push_back(fs::relative(entry.path(), folder));
  // The iterator gives entries in no fixed order, so they are sorted to be comparable.
  std::sort(out.begin(), out.end());
  return out;
}

using FileStoreTest = FolderFixture;

TEST(ParentDirOrCurrent, IsTheFolderPartOrTheCurrentFolder) {
  // A bare file name has an empty parent path, so "." stands in for it.
  EXPECT_EQ(parent_dir_or_current("korvanta.db"), fs::path("."));
  EXPECT_EQ(parent_dir_or_current("/data/korvanta.db"), fs::path("/data"));
  EXPECT_EQ(parent_dir_or_current("data/korvanta.db"), fs::path("data"));
  EXPECT_EQ(parent_dir_or_current("/"), fs::path("."));
  EXPECT_EQ(parent_dir_or_current(""), fs::path("."));
}

TEST_F(FileStoreTest, StoredFilesLieUnderTheirHashAndOnlyValidNamesFormAPath) {
  const std::string name = sha256_hex("x");
  // The first two hex digits of the name form a subfolder, and the full name is repeated below it.
  EXPECT_EQ(stored_file_path(folder, name).value(), folder / "attachments" / name.substr(0, 2) / name);
  // One way each to miss 64 lowercase hex digits: a climbing path, 63 digits, 65 digits, capitals,
  // a letter past f, and a slash hidden in a name of the right length.
  for (std::string bad : {std::string("../../../../etc/passwd"), name.substr(1), name + "0",
                          std::string(64, 'A'), std::string(63, 'a') + "g", std::string(62, 'a') + "/."}) {
    EXPECT_EQ(failure_text(stored_file_path(folder, bad)), "business rule violated: attachment_corrupt") << bad;
    EXPECT_EQ(failure_text(read_stored_file(folder, bad, max_import_bytes)), "business rule violated: attachment_corrupt")
        << bad;
  }
}

TEST_F(FileStoreTest, WriteLeavesOnlyTheCompleteFileAndReusesALeftOverPartial) {
  const fs::path path = folder / "attachments" / "ab" / "abc";
  fs::create_directories(path.parent_path());
  // Longer than the five new bytes, so a write that reused the partial without truncating it would
  // leave the old tail behind them.
  write_file(folder / "attachments" / "ab" / "abc.partial", "left over from an interrupted write, longer");
  ASSERT_TRUE(write_stored_file(path, "bytes"));
  EXPECT_EQ(read_file(path), "bytes");
  EXPECT_EQ(tree(folder), (std::vector<std::string>{"attachments", "attachments/ab", "attachments/ab/abc"}));
  // A thumbnail's temporary name replaces its extension.
  ASSERT_TRUE(write_stored_file(folder / "thumbnails" / "h-300.jpg", "jpeg"));
  // Nothing above creates the thumbnails folder, so the write has to do so itself.
  EXPECT_EQ(read_file(folder / "thumbnails" / "h-300.jpg"), "jpeg");
  EXPECT_FALSE(fs::exists(folder / "thumbnails" / "h-300.partial"));
}

TEST_F(FileStoreTest, WhatStandsUnderThePartialNameIsNeitherWaitedForNorWrittenThrough) {
  const fs::path target = folder / "elsewhere";
  write_file(target, "not ours");
  const fs::path fifo = folder / "attachments" / "ff" / "name";
  const fs::path link = folder / "attachments" / "11" / "name";
  fs::create_directories(fifo.parent_path());
  fs::create_directories(link.parent_path());
  // Opening a FIFO for writing normally waits for a reader, and none ever comes here.
  ASSERT_EQ(::mkfifo((folder / "attachments" / "ff" / "name.partial").c_str(), 0600), 0);
  // A write that followed this link would overwrite the target outside the attachments.
  fs::create_symlink(target, folder / "attachments" / "11" / "name.partial");
  for (const fs::path& path : {fifo, link}) {
    // On a thread of its own, left behind if it blocks, so that a write waiting on the FIFO fails
    // the test instead of hanging it.
    std::packaged_task<bool()> write([path] { return write_stored_file(path, "bytes").has_value(); });
    // The future is taken before the task moves into its thread. The path is captured by value
    // because a blocked, detached thread may outlive the loop.
    auto written = write.get_future();
    std::thread(std::move(write)).detach();
    ASSERT_EQ(written.wait_for(std::chrono::seconds(10)), std::future_status::ready) << path;
    EXPECT_TRUE(written.get()) << path;
    EXPECT_EQ(read_file(path), "bytes") << path;
    // symlink_status looks at the name itself, where exists on the path would follow a link to its
    // target.
    EXPECT_FALSE(fs::exists(fs::symlink_status(path.string() + ".partial"))) << path;
  }
  EXPECT_EQ(read_file(target), "not ours");
}

// Each case breaks a different step: the path itself, creating the folder, writing the partial,
// and the final rename. The text before the system's message tells which one failed.
TEST_F(FileStoreTest, WriteFailuresNameTheirStep) {
  write_file(folder / "plain", "a file where a folder should be");
  fs::create_directories(folder / "busy" / "name.partial");  // the temporary name is taken by a folder
  fs::create_directories(folder / "taken" / "name");         // the final name is a folder with content
  write_file(folder / "taken" / "name" / "inside", "x");
  struct Case {
    fs::path path;
    std::string error;
  };
  // The first path has no folder part and is refused, so nothing is written to the working
  // directory.
  const Case cases[] = {
      {"name", "storage error: invalid path"},
      {folder / "plain" / "sub" / "name", "storage error: create directory: Not a directory"},
      {folder / "busy" / "name", "storage error: write file: Is a directory"},
      {folder / "taken" / "name", "storage error: finalize file: Is a directory"},
  };
  for (const auto& c : cases) EXPECT_EQ(failure_text(write_stored_file(c.path, "bytes")), c.error) << c.path;
}

TEST_F(FileStoreTest, ReadsProveTheBytesAndAStoreRepairsADamagedCopy) {
  const std::string bytes = "stored bytes";
  const std::string name = store_content(folder, bytes).value();
  EXPECT_EQ(name, sha256_hex(bytes));
  // The limit equals the length of the content, so a file exactly as long as allowed must still be
  // read.
  EXPECT_EQ(read_stored_file(folder, name, bytes.size()).value(), bytes);

  const fs::path path = stored_file_path(folder, name).value();
  write_file(path, "altered bytes");
  EXPECT_EQ(failure_text(read_stored_file(folder, name, bytes.size())), "business rule violated: attachment_corrupt");
  // Storing the same content again must notice that the copy under its name is damaged and replace
  // it, not take the name's presence as proof.
  ASSERT_TRUE(store_content(folder, bytes));
  EXPECT_EQ(read_stored_file(folder, name, bytes.size()).value(), bytes);

  fs::remove(path);
  // A missing file is a different answer from a damaged one, and both are business rules. A folder
  // in its place is a storage error instead.
  EXPECT_EQ(failure_text(read_stored_file(folder, name, bytes.size())), "business rule violated: attachment_file_missing");
  fs::create_directories(path);
  EXPECT_EQ(failure_text(read_stored_file(folder, name, bytes.size())), "storage error: read attachment: not a regular file");
}

// Whatever is put in a stored file's place is answered at once, read no further than the record
// allows: a read that waited for a writer, or followed a link to a device, would never end.
TEST_F(FileStoreTest, AStoredFileMustBeARegularFileNoLongerThanItsRecord) {
  const std::string bytes = "stored bytes";
  const std::string name = store_content(folder, bytes).value();
  const fs::path path = stored_file_path(folder, name).value();
  const fs::path intact = folder / "intact";
  write_file(intact, bytes);
  struct Case {
    std::string name;
    // Puts something at the stored path, which the loop has cleared just before.
    std::function<void()> plant;
    // Handed to the read as the length the record states.
    std::uint64_t max_bytes;
    // Empty when the read is to succeed.
    std::string error;
  };
  const std::string not_regular = "storage error: read attachment: not a regular file";
  // Even a link to the very same bytes is refused, so the kind of file counts before its content.
  // A regular file of the wrong length is reported as corrupt, whether too long or too short.
  const Case cases[] = {
      {"a FIFO", [&] { ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0); }, bytes.size(), not_regular},
      {"a link to /dev/zero", [&] { fs::create_symlink("/dev/zero", path); }, bytes.size(), not_regular},
      {"a link to the very bytes", [&] { fs::create_symlink(intact, path); }, bytes.size(), not_regular},
      {"a folder", [&] { fs::create_directory(path); }, bytes.size(), not_regular},
      {"a sparse file of 2 GB", [&] { write_file(path, bytes); fs::resize_file(path, 2'000'000'000); },
       max_import_bytes, "business rule violated: attachment_corrupt"},
      {"longer than its record", [&] { write_file(path, bytes + "!"); }, bytes.size(),
       "business rule violated: attachment_corrupt"},
      {"shorter than its record", [&] { write_file(path, "stored"); }, bytes.size(),
       "business rule violated: attachment_corrupt"},
      {"the stored bytes", [&] { write_file(path, bytes); }, bytes.size(), ""},
  };
  for (const auto& c : cases) {
    // Clears what the case before planted, be it a folder or a link; a link is removed without
    // touching its target.
    fs::remove_all(path);
    c.plant();
    auto reading = std::async(std::launch::async, [&] { return read_stored_file(folder, name, c.max_bytes); });
    if (reading.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
      // The future's destructor and get both wait for the thread. Opening the FIFO for writing and
      // closing it lets a blocked reader reach the end of the file, so the test fails but still
      // ends.
      ADD_FAILURE() << c.name << " blocked the read";
      ::close(::open(path.c_str(), O_WRONLY | O_NONBLOCK));
    }
    const auto read = reading.get();
    EXPECT_EQ(read ? "" : failure_text(read), c.error) << c.name;
  }
  // A store of the content replaces whatever stood in its place.
  fs::remove_all(path);
  // The store has to look at what stands under the name before replacing it, and must not wait on
  // a FIFO while doing so.
  ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
  ASSERT_TRUE(store_content(folder, bytes));
  EXPECT_EQ(read_stored_file(folder, name, bytes.size()).value(), bytes);
}

TEST_F(FileStoreTest, StoringIntactContentAgainWritesNothing) {
  const std::string jpeg = jpeg_file(solid(16, 16, red, PixelLayout::rgb));
  auto first = store_photo_bytes(folder, jpeg);
  ASSERT_TRUE(first) << failure_text(first);
  struct stat before {};
  ::stat(stored_file_path(folder, first->sha256)->c_str(), &before);
  // The same bytes give the same name, so the second store finds the intact copy and returns an
  // equal record.
  auto second = store_photo_bytes(folder, jpeg);
  ASSERT_TRUE(second);
  EXPECT_EQ(*second, *first);
  struct stat after {};
  ::stat(stored_file_path(folder, first->sha256)->c_str(), &after);
  EXPECT_EQ(after.st_ino, before.st_ino);  // a write would have renamed a new file into place
}

// One table of chosen files, each answered by the first check it fails, in the checks' order.
TEST_F(FileStoreTest, ImportChecksRunInTheirOrder) {
  const fs::path in = folder / "chosen";
  // The chosen files lie outside the attachments folder, so they are not counted as stored at the
  // end.
  fs::create_directories(in);
  const std::string jpeg = jpeg_file(solid(16, 16, red, PixelLayout::rgb));
  // The explicit length keeps the leading zero bytes, at which a plain literal would end. The
  // brand that follows "ftyp" is what tells heic from avif.
  const std::string ftyp = std::string("\0\0\0\x18", 4) + "ftyp";
  struct Case {
    std::string name;
    std::string bytes;
    std::uint64_t size;  // the file is extended with zeros to this size when larger than the bytes
    // The key of the media type when the import succeeds, otherwise the failure's text.
    std::string outcome;
  };
  // Several cases would fail more than one check and so fix the order. A heic over the limit is
  // too large before it is a heic, so size comes before type. Three bytes are enough to be taken
  // for a jpeg and then fail as unreadable, so type comes before decoding, while two bytes are not
  // even recognised.
  const Case cases[] = {
      {"empty", "", 0, "business rule violated: file_empty"},
      {"one byte too many, a valid jpeg at its start", jpeg, max_import_bytes + 1, "business rule violated: file_too_large"},
      {"exactly the limit", jpeg, max_import_bytes, "image/jpeg"},
      {"two bytes of a jpeg", "\xFF\xD8", 0, "business rule violated: unsupported_file_type"},
      {"heic", ftyp + std::string("heic\0\0\0\0mif1", 12), 0, "business rule violated: heic_not_supported"},
      {"heic over the limit", ftyp + std::string("heic\0\0\0\0", 8), max_import_bytes + 1,
       "business rule violated: file_too_large"},
      {"avif", ftyp + std::string("avif\0\0\0\0", 8), 0, "business rule violated: unsupported_file_type"},
      {"gif", "GIF89a", 0, "business rule violated: unsupported_file_type"},
      {"three bytes of a jpeg", "\xFF\xD8\xFF", 0, "business rule violated: image_unreadable"},
      {"png 16001 wide", png_file(solid(16001, 1, red, PixelLayout::rgb)), 0, "business rule violated: image_unreadable"},
      {"animated webp", animated_webp_file(), 0, "business rule violated: image_unreadable"},
      {"png", png_file(solid(4, 4, red, PixelLayout::rgba)), 0, "image/png"},
      {"webp", webp_file(solid(4, 4, red, PixelLayout::rgb)), 0, "image/webp"},
  };
  for (const auto& c : cases) {
    const fs::path file = in / (c.name + ".img");
    write_file(file, c.bytes);
    // A size of 0 leaves the file at the length of its bytes.
    if (c.size > c.bytes.size()) fs::resize_file(file, c.size);
    const auto stored = import_photo_file(folder, file);
    EXPECT_EQ(stored ? std::string(key_of(stored->media_type)) : failure_text(stored), c.outcome) << c.name;
    if (!stored) continue;
    // The stored size includes the zeros added at the end, and the hash below covers them too: the
    // file is kept as chosen, not re-encoded.
    EXPECT_EQ(stored->size_bytes, c.size > 0 ? c.size : c.bytes.size()) << c.name;
    EXPECT_EQ(stored->sha256, sha256_hex(read_file(file))) << c.name;
    EXPECT_EQ(read_stored_file(folder, stored->sha256, stored->size_bytes).value().size(), stored->size_bytes)
        << c.name;
  }
  // The three accepted files and nothing of the refused ones.
  std::size_t stored_files = 0;
  // A regular file adds 1 and a folder 0. Files are named by content, so accepted cases count
  // separately only while their bytes differ.
  for (const auto& entry : fs::recursive_directory_iterator(folder / "attachments")) stored_files += entry.is_regular_file();
  EXPECT_EQ(stored_files, 3u);
}

TEST_F(FileStoreTest, AChosenFileMustBeARegularFile) {
  const fs::path fifo = folder / "pipe.jpg";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // A read that waited for a writer would hang the import; the guard opens one after a while so
  // that a failing test still ends.
  auto reading = std::async(std::launch::async, [&] { return import_photo_file(folder, fifo); });
  // As with stored files, a reader stuck on the FIFO is released by a short-lived writer, so that
  // get below can return.
  if (reading.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
    ADD_FAILURE() << "the FIFO blocked the read";
    ::close(::open(fifo.c_str(), O_WRONLY | O_NONBLOCK));
  }
  EXPECT_EQ(failure_text(reading.get()), "storage error: read file: not a regular file");

  struct Case {
    fs::path path;
    std::string error;
  };
  // A device and a folder get the same answer as the FIFO, while a missing file brings the
  // system's own message.
  const Case cases[] = {
      {"/dev/zero", "storage error: read file: not a regular file"},
      {folder, "storage error: read file: not a regular file"},
      {folder / "missing.jpg", "storage error: read file: No such file or directory"},
  };
  for (const auto& c : cases) EXPECT_EQ(failure_text(import_photo_file(folder, c.path)), c.error) << c.path;
  // A refused import must not even create the folder.
  EXPECT_FALSE(fs::exists(folder / "attachments"));
}

TEST_F(FileStoreTest, AChosenFileIsNeverReadPastTheLimit) {
  const fs::path file = folder / "grown.jpg";
  write_file(file, "x");
  // Exactly the limit is still allowed and must come back whole. The content is no image, which
  // shows that this read judges the file and not its type.
  fs::resize_file(file, max_import_bytes);
  auto bytes = read_chosen_file(file);
  ASSERT_TRUE(bytes);
  EXPECT_EQ(bytes->size(), max_import_bytes);
}

}  // namespace
}  // namespace korvanta::store
