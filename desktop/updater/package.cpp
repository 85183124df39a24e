/*
 * Streams an offered package into a partial file and lets it stay there only once its signature
 * verifies. Chunks come from the client through a callback that enforces the byte limit, writes
 * and reports progress. The file is flushed and closed before the signature check reads it by
 * path. Inner steps just return their error early; the outer function removes the file for all of
 * them.
 */
#include "desktop/updater/package.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <span>

#include <fmt/format.h>

#include "base/error.hpp"
#include "base/os_error.hpp"

namespace korvanta::desktop::updater {

namespace {

// The descriptor of the file being written; closed when it goes.
class PartialFile {
 public:
  explicit PartialFile(const std::filesystem::path& path) : path_(path) {}
  PartialFile(const PartialFile&) = delete;
  PartialFile& operator=(const PartialFile&) = delete;
  ~PartialFile() {
    if (fd_ >= 0) ::close(fd_);
  }

  SystemResult<void> create() {
    // No leftover (ENOENT) is the normal case. Unlinking removes a symbolic link itself, not its
    // target.
    if (::unlink(path_.c_str()) != 0 && errno != ENOENT) {
      return std::unexpected(SystemFailure{os_error_text("cannot remove the old download", errno)});
    }
    // O_EXCL makes the open fail if something reappeared at the path since the unlink, so existing
    // content is never written over.
    fd_ = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd_ < 0) return std::unexpected(SystemFailure{os_error_text("cannot create the download file", errno)});
    return {};
  }

  SystemResult<void> append(std::span<const char> bytes) {
    while (!bytes.empty()) {
      const ssize_t n = ::write(fd_, bytes.data(), bytes.size());
      // Interrupted before a byte was written, so the same span is tried again.
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) return std::unexpected(SystemFailure{os_error_text("cannot write the download file", errno)});
      // A write may take only part of the span; the loop goes on with the rest.
      bytes = bytes.subspan(static_cast<std::size_t>(n));
    }
    return {};
  }

  SystemResult<void> finish() {
    const bool synced = ::fsync(fd_) == 0;
    // Saved at once, because the close below may overwrite errno.
    const int error = errno;
    const bool closed = ::close(fd_) == 0;
    // Cleared even when the close failed, so that the destructor cannot close a number that may by
    // then belong to another file.
    fd_ = -1;
    if (!synced) return std::unexpected(SystemFailure{os_error_text("cannot flush the download file", error)});
    if (!closed) return std::unexpected(SystemFailure{os_error_text("cannot close the download file", errno)});
    return {};
  }

 private:
  std::filesystem::path path_;
  int fd_ = -1;
};

SystemResult<std::uint64_t> download_and_verify(const HttpsClient& client, const UpdateOffer& offer,
                                                const PublicKey& key, const std::filesystem::path& partial,
                                                const Progress& progress, std::uint64_t max_bytes) {
  PartialFile file(partial);
  TRY(file.create());
  std::uint64_t downloaded = 0;
  // Runs for each chunk and checks before writing: with a limit of 100 and 90 bytes taken, a chunk
  // of 11 is refused whole. Progress therefore counts only bytes already written.
  auto take = [&](std::span<const char> bytes, std::optional<std::uint64_t> total) -> SystemResult<void> {
    // `downloaded` never passes `max_bytes`, so the difference cannot wrap.
    if ((total && *total > max_bytes) || bytes.size() > max_bytes - downloaded) {
      return std::unexpected(SystemFailure{fmt::format("the update package is larger than {} bytes", max_bytes)});
    }
    TRY(file.append(bytes));
    downloaded += bytes.size();
    progress(downloaded, total);
    return {};
  };
  TRY(client.download(offer.url, take));
  TRY(file.finish());
  TRY(verify_signature(partial, offer.signature, key, offer.version));
  return downloaded;
}

}  // namespace

std::filesystem::path package_path_for(const std::filesystem::path& program_file) {
  // Appends to the name without a separator, so the partial file lies in the program's own folder.
  auto path = program_file;
  path += ".partial";
  return path;
}

SystemResult<std::uint64_t> fetch_package(const HttpsClient& client, const UpdateOffer& offer, const PublicKey& key,
                                          const std::filesystem::path& partial, const Progress& progress,
                                          std::uint64_t max_bytes) {
  auto fetched = download_and_verify(client, offer, key, partial, progress, max_bytes);
  // The inner function has returned, so the descriptor is already closed here.
  if (!fetched) ::unlink(partial.c_str());
  return fetched;
}

}  // namespace korvanta::desktop::updater
