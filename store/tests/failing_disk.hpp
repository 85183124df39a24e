// A disk under SQLite that fails on demand. While a FailingDisk lives, the connections opened meanwhile
// go through a VFS of its own over the default one, which answers a sync (the write-ahead log's at
// COMMIT, above all) or a write with the error a failing or full disk gives, as often as it is told
// to. Everything else reaches the real files: a failed sync leaves the frames written before it in
// the log, as a real one does.
#pragma once

#include <sqlite3.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <vector>

namespace korvanta::store::testing {

enum class DiskFault { sync_fails, disk_full };

class FailingDisk {
 public:
  // One at a time.
  FailingDisk() {
    if (real() == nullptr) {
      real() = sqlite3_vfs_find(nullptr);
      vfs() = *real();
      vfs().zName = "korvanta-failing-disk";
      vfs().pNext = nullptr;
      vfs().xOpen = &open;
    }
    if (sqlite3_vfs_register(&vfs(), 1) != SQLITE_OK) throw std::runtime_error("cannot register the failing disk");
  }
  FailingDisk(const FailingDisk&) = delete;
  FailingDisk& operator=(const FailingDisk&) = delete;
  // A connection opened meanwhile works on as if on the default VFS.
  ~FailingDisk() {
    disarm();
    sqlite3_vfs_unregister(&vfs());
    sqlite3_vfs_register(real(), 1);
  }

  // The next `times` syncs or writes fail with `fault`.
  void fail(DiskFault fault, int times = 1) {
    this->fault() = fault;
    remaining() = times;
  }
  void disarm() { remaining() = 0; }

 private:
  // The default VFS's methods of a file, followed by a copy whose sync and write may fail. The copy
  // comes first, so that a file's methods pointer leads back to the real ones.
  struct Methods {
    sqlite3_io_methods failing;
    const sqlite3_io_methods* real;
  };

  // Both for the life of the process: a connection keeps its VFS until it closes.
  static sqlite3_vfs& vfs() {
    static sqlite3_vfs value{};
    return value;
  }
  static sqlite3_vfs*& real() {
    static sqlite3_vfs* vfs = nullptr;
    return vfs;
  }
  static std::atomic<DiskFault>& fault() {
    static std::atomic<DiskFault> value{DiskFault::sync_fails};
    return value;
  }
  static std::atomic<int>& remaining() {
    static std::atomic<int> value{0};
    return value;
  }
  static bool fails(DiskFault fault_asked) {
    if (fault() != fault_asked) return false;
    for (int left = remaining(); left > 0;) {
      if (remaining().compare_exchange_weak(left, left - 1)) return true;
    }
    return false;
  }
  static const sqlite3_io_methods* real_methods(sqlite3_file* file) {
    return reinterpret_cast<const Methods*>(file->pMethods)->real;
  }
  // One copy per table of real methods, kept for the life of the process as well.
  static const sqlite3_io_methods* failing_methods(const sqlite3_io_methods* real_table) {
    static std::mutex mutex;
    static std::vector<std::unique_ptr<Methods>> tables;
    std::lock_guard lock(mutex);
    for (const auto& table : tables) {
      if (table->real == real_table) return &table->failing;
    }
    auto table = std::make_unique<Methods>(Methods{*real_table, real_table});
    table->failing.xSync = &sync;
    table->failing.xWrite = &write;
    tables.push_back(std::move(table));
    return &tables.back()->failing;
  }

  static int open(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* file, int flags, int* out_flags) {
    const int rc = real()->xOpen(real(), name, file, flags, out_flags);
    if (file->pMethods != nullptr) file->pMethods = failing_methods(file->pMethods);
    return rc;
  }
  static int sync(sqlite3_file* file, int flags) {
    if (fails(DiskFault::sync_fails)) return SQLITE_IOERR_FSYNC;
    return real_methods(file)->xSync(file, flags);
  }
  static int write(sqlite3_file* file, const void* data, int amount, sqlite3_int64 offset) {
    if (fails(DiskFault::disk_full)) return SQLITE_FULL;
    return real_methods(file)->xWrite(file, data, amount, offset);
  }
};

}  // namespace korvanta::store::testing
