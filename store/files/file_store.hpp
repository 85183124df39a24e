// The content-addressed file store beside the database.
//
// Layout below the files root (the folder of the database file):
//   attachments/<first two hex digits>/<sha256>      one stored file, no extension
//   attachments/<first two hex digits>/<sha256>.partial   only after an interrupted write
//   thumbnails/<sha256>-<size>.jpg                    the thumbnail cache (thumbnails.hpp)
//
// Invariants:
//   1. A file under attachments whose SHA-256 equals its name is correct and never changes; one
//      whose hash differs is damaged, and the next store of the same content replaces it.
//   2. A final name only ever appears through the rename of a complete, synced file, and the
//      rename (and any folder created on the way) is synced into its folder before a write
//      answers: a row committed after a write never points at a file a power loss can take away.
//   3. No path is formed from a name that is not 64 lowercase hex digits. Names reach the store
//      from rows, settings and restored backups; one like "../x" must not reach the disk.
//   4. Nothing here deletes a stored file, but for one a write has just added and whose purpose
//      failed before anything could refer to it (remove_added_file).
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "base/error.hpp"
#include "store/images/media_type.hpp"

namespace korvanta::store {

// The largest import or upload; exactly this many bytes are accepted.
inline constexpr std::uint64_t max_import_bytes = 41'943'040;  // 40 MiB

// A photo's or image's bytes in the store.
struct StoredFile {
  std::string sha256;  // the file's name
  std::uint64_t size_bytes = 0;
  images::MediaType media_type = images::MediaType::jpeg;
  friend bool operator==(const StoredFile&, const StoredFile&) = default;
};

// Exactly 64 characters of 0-9 and a-f.
bool is_stored_file_name(std::string_view name);

// The folder part of `path`; "." for a bare file name, an empty path or a root.
std::filesystem::path parent_dir_or_current(const std::filesystem::path& path);

// files root / attachments / first two characters / name. A name that is not a stored-file name
// is "attachment_corrupt", without touching the disk.
Result<std::filesystem::path> stored_file_path(const std::filesystem::path& files_root, std::string_view name);

// Writes any file crash-safely: the parent folders created (and synced into their parents), the
// bytes written to the path with its extension replaced by "partial" (added when it has none),
// synced, renamed over the final path, and the rename synced. A failure is the storage error
// named by its step: "create directory", "write file", "sync file", "finalize file",
// "sync directory"; a path without a parent folder is "invalid path". A failed write may leave the
// ".partial" file behind; the next write of the same path empties and reuses it.
Result<void> write_stored_file(const std::filesystem::path& path, std::string_view bytes);

// The bytes of a stored file, proved against their name: "attachment_corrupt" for a name that is
// not a stored-file name, for bytes that no longer match it and for a file longer than
// `max_bytes`, "attachment_file_missing" when the file is not there, the storage error
// "read attachment: ..." for any other failure ("not a regular file" for a FIFO, a device, a folder
// or a link put in its place). `max_bytes` is the size the file's record gives, or
// max_import_bytes where no record gives one (the logo): the file is refused by its size before
// it is read, and no more than that is ever read, so nothing under the store can make a reader
// wait or fill the memory.
Result<std::string> read_stored_file(const std::filesystem::path& files_root, std::string_view name,
                                     std::uint64_t max_bytes);

// Keeps the bytes under their hash and answers it. Content already stored intact is not written
// again; a missing or damaged copy is (re)written. The callers check what they store first.
Result<std::string> store_content(const std::filesystem::path& files_root, std::string_view bytes);

// store_content, telling whether the name was new: no file stood under it before, intact or
// damaged. Only a new name may be taken back; an old one may be what a row refers to.
struct StoredContent {
  std::string name;
  bool added = false;
};
Result<StoredContent> store_new_content(const std::filesystem::path& files_root, std::string_view bytes);

// Takes back a file store_new_content added, once what it was stored for has failed; the removal
// is synced into its folder. A file already gone is no error.
Result<void> remove_added_file(const std::filesystem::path& files_root, std::string_view name);

}  // namespace korvanta::store
