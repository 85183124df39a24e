#include "documents/fonts.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <mutex>

#include <fmt/format.h>

#include "base/app_folders.hpp"
#include "base/file_blocks.hpp"
#include "base/os_error.hpp"
#include "base/sha256.hpp"

namespace korvanta::documents {

namespace fs = std::filesystem;

namespace {

// Anything else in the font's place (a FIFO, a link, a longer file) is written over.
bool holds_bytes(const fs::path& path, const EmbeddedFont& font) {
  auto bytes = read_regular_file(path, font.bytes.size(), Links::refuse);
  return bytes && bytes->size() == font.bytes.size() && sha256_hex(*bytes) == font.sha256;
}

// A temporary file of its own in the folder, synced and renamed over `path`.
Expected<void, std::string> write_file(const fs::path& path, std::span<const unsigned char> bytes) {
  std::string temp = path.string() + ".XXXXXX";
  int fd = mkostemp(temp.data(), O_CLOEXEC);
  if (fd < 0) return std::unexpected(fmt::format("cannot create {}: {}", temp, os_error_text(errno)));
  auto fail = [&](std::string_view step) {
    int error = errno;
    close(fd);
    unlink(temp.c_str());
    return std::unexpected(fmt::format("cannot {} {}: {}", step, temp, os_error_text(error)));
  };
  for (std::size_t done = 0; done < bytes.size();) {
    ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return fail("write");
    done += static_cast<std::size_t>(n);
  }
  if (fchmod(fd, 0644) != 0 || fsync(fd) != 0) return fail("sync");
  if (close(fd) != 0) {
    unlink(temp.c_str());
    return std::unexpected(fmt::format("cannot close {}: {}", temp, os_error_text(errno)));
  }
  if (rename(temp.c_str(), path.c_str()) != 0) {
    int error = errno;
    unlink(temp.c_str());
    return std::unexpected(fmt::format("cannot rename {}: {}", temp, os_error_text(error)));
  }
  return {};
}

struct FontConfigSlot {
  std::mutex mutex;
  FcConfig* config = nullptr;  // never released: lives as long as the process
};

}  // namespace

Expected<std::vector<fs::path>, std::string> write_font_files(const fs::path& folder) {
  std::error_code ec;
  fs::create_directories(folder, ec);
  if (ec) return std::unexpected(fmt::format("cannot create {}: {}", folder.string(), ec.message()));
  std::vector<fs::path> paths;
  for (const auto& font : embedded_fonts()) {
    fs::path path = folder / fmt::format("{}.ttf", font.sha256);
    if (!holds_bytes(path, font)) {
      if (auto written = write_file(path, font.bytes); !written) return std::unexpected(written.error());
    }
    paths.push_back(std::move(path));
  }
  return paths;
}

Expected<FcConfig*, std::string> document_font_config() {
  static FontConfigSlot slot;
  std::lock_guard lock(slot.mutex);
  if (slot.config != nullptr) return slot.config;

  auto cache = application_cache_folder();
  if (!cache) return std::unexpected(std::move(cache).error().text);
  auto paths = write_font_files(*cache / "fonts");
  if (!paths) return std::unexpected(paths.error());

  FcConfig* config = FcConfigCreate();
  if (config == nullptr) return std::unexpected(std::string("cannot create a font configuration"));
  FcConfigSetRescanInterval(config, 0);
  for (const auto& path : *paths) {
    if (!FcConfigAppFontAddFile(config, reinterpret_cast<const FcChar8*>(path.c_str()))) {
      FcConfigDestroy(config);
      return std::unexpected(fmt::format("fontconfig cannot load {}", path.string()));
    }
  }
  slot.config = config;
  return config;
}

}  // namespace korvanta::documents
