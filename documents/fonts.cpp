/*
 * Gets the embedded font bytes onto disk and loads them into one fontconfig configuration shared
 * by the whole process. The first call of document_font_config holds the slot's lock while
 * write_font_files checks each cached file and rewrites those that do not match, then adds the
 * returned paths to a new configuration. Later calls return the stored pointer without touching
 * the disk.
 */
#include "documents/fonts.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <mutex>

#include <fmt/format.h>

#include "base/app_folders.hpp"
#include "base/error.hpp"
#include "base/file_blocks.hpp"
#include "base/os_error.hpp"
#include "base/sha256.hpp"

namespace korvanta::documents {

namespace fs = std::filesystem;

namespace {

// Anything else in the font's place (a FIFO, a link, a longer file) is written over.
bool holds_bytes(const fs::path& path, const EmbeddedFont& font) {
  // The size is compared before the hash, so a file of another length is turned down without
  // hashing it.
  auto bytes = read_regular_file(path, font.bytes.size(), Links::refuse);
  return bytes && bytes->size() == font.bytes.size() && sha256_hex(*bytes) == font.sha256;
}

std::unexpected<SystemFailure> cannot(std::string_view step, const std::string& path, int error) {
  return std::unexpected(SystemFailure{fmt::format("cannot {} {}: {}", step, path, os_error_text(error))});
}

// A temporary file of its own in the folder, synced and renamed over `path`.
SystemResult<void> write_file(const fs::path& path, std::span<const unsigned char> bytes) {
  std::string temp = path.string() + ".XXXXXX";
  int fd = mkostemp(temp.data(), O_CLOEXEC);
  if (fd < 0) return cannot("create", temp, errno);
  // Saves errno before the cleanup, because close and unlink may overwrite the error that is to be
  // reported.
  auto fail = [&](std::string_view step) {
    int error = errno;
    close(fd);
    unlink(temp.c_str());
    return cannot(step, temp, error);
  };
  // write may take fewer bytes than it was given, so the loop goes on from `done`; a call
  // interrupted by a signal is repeated.
  for (std::size_t done = 0; done < bytes.size();) {
    ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return fail("write");
    done += static_cast<std::size_t>(n);
  }
  // mkostemp creates the file readable by its owner only, hence the wider mode. The sync must come
  // before the rename, or a crash could leave the final name on incomplete data.
  if (fchmod(fd, 0644) != 0 || fsync(fd) != 0) return fail("sync");
  // A failed close does not go through `fail`, which would close the descriptor a second time.
  if (close(fd) != 0) {
    int error = errno;
    unlink(temp.c_str());
    return cannot("close", temp, error);
  }
  if (rename(temp.c_str(), path.c_str()) != 0) {
    int error = errno;
    unlink(temp.c_str());
    return cannot("rename", temp, error);
  }
  return {};
}

struct FontConfigSlot {
  std::mutex mutex;
  FcConfig* config = nullptr;  // never released: lives as long as the process
};

}  // namespace

SystemResult<std::vector<fs::path>> write_font_files(const fs::path& folder) {
  std::error_code ec;
  fs::create_directories(folder, ec);
  if (ec) return std::unexpected(SystemFailure{fmt::format("cannot create {}: {}", folder.string(), ec.message())});
  std::vector<fs::path> paths;
  for (const auto& font : embedded_fonts()) {
    fs::path path = folder / fmt::format("{}.ttf", font.sha256);
    if (!holds_bytes(path, font)) TRY(write_file(path, font.bytes));
    paths.push_back(std::move(path));
  }
  return paths;
}

SystemResult<FcConfig*> document_font_config() {
  static FontConfigSlot slot;
  std::lock_guard lock(slot.mutex);
  if (slot.config != nullptr) return slot.config;

  const fs::path cache = TRY(application_cache_folder());
  const auto paths = TRY(write_font_files(cache / "fonts"));

  FcConfig* config = FcConfigCreate();
  if (config == nullptr) return std::unexpected(SystemFailure{"cannot create a font configuration"});
  FcConfigSetRescanInterval(config, 0);
  for (const auto& path : paths) {
    if (!FcConfigAppFontAddFile(config, reinterpret_cast<const FcChar8*>(path.c_str()))) {
      FcConfigDestroy(config);
      return std::unexpected(SystemFailure{fmt::format("fontconfig cannot load {}", path.string())});
    }
  }
  // Stored only once every face is loaded; an earlier return leaves the slot null, so a later call
  // starts from the beginning.
  slot.config = config;
  return config;
}

}  // namespace korvanta::documents
