// A thin owning layer over SQLite's C API. It binds every value (no SQL is ever formatted from
// data) and turns every failure into CoreError::Storage carrying SQLite's own message.
//
// A connection keeps the statements it prepared, keyed by their SQL text, so that a command run
// again does not parse its SQL again. Since every statement text is a constant of the code, the
// cache holds a small, fixed set; it is bounded all the same, the least recently used unborrowed
// statement giving way. Invariants:
//   1. A cached statement is lent to one Statement at a time; a second prepare of the same text
//      while it is lent gets a statement of its own, finalized when dropped.
//   2. A lent statement comes back reset and with its bindings cleared, so it holds no read lock
//      and no value of its last use.
//   3. The cache finalizes every statement before its connection closes.
//
// No header of the store includes SQLite's: its two handle types are only named here, and the
// open flags and column types callers pass and compare are the store's constants below.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.hpp"

struct sqlite3;
struct sqlite3_stmt;

namespace korvanta::store {

// SQLite's values of the same names (held against sqlite3.h in sqlite.cpp).
inline constexpr int kOpenReadOnly = 0x00000001;
inline constexpr int kOpenReadWrite = 0x00000002;
inline constexpr int kOpenCreate = 0x00000004;
inline constexpr int kOpenNoMutex = 0x00008000;

inline constexpr int kColumnInteger = 1;
inline constexpr int kColumnFloat = 2;
inline constexpr int kColumnText = 3;
inline constexpr int kColumnBlob = 4;
inline constexpr int kColumnNull = 5;

class Database;

class StatementCache;

// One prepared statement. It borrows its connection: it must not outlive the Database.
class Statement {
 public:
  Statement(Statement&& other) noexcept;
  Statement& operator=(Statement&& other) noexcept;
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;
  ~Statement();

  // Positions count from 1, as in SQLite.
  Result<void> bind(int index, std::int64_t value);
  Result<void> bind(int index, double value);
  Result<void> bind(int index, std::string_view text);
  Result<void> bind(int index, const char* text) { return bind(index, std::string_view(text)); }
  Result<void> bind(int index, const std::string& text) { return bind(index, std::string_view(text)); }
  Result<void> bind(int index, std::nullopt_t);
  Result<void> bind_blob(int index, std::span<const std::byte> bytes);
  template <class T>
  Result<void> bind(int index, const std::optional<T>& value) {
    if (!value) return bind(index, std::nullopt);
    return bind(index, *value);
  }
  // Named parameters, written with their prefix (":id"). An unknown name is an error, so a typo
  // never leaves a parameter silently NULL.
  template <class T>
  Result<void> bind(std::string_view name, const T& value) {
    return bind(TRY(parameter_index(name)), value);
  }
  Result<void> bind_blob(std::string_view name, std::span<const std::byte> bytes) {
    return bind_blob(TRY(parameter_index(name)), bytes);
  }

  // true while a row is available.
  Result<bool> step();
  // Steps until done; a row is an error only in the sense that it is ignored.
  Result<void> run();

  int column_count() const;
  // kColumnInteger, kColumnFloat, kColumnText, kColumnBlob or kColumnNull.
  int column_type(int column) const;
  std::string_view column_name(int column) const;
  // The position of the first column whose name equals `name` without regard to ASCII case.
  std::optional<int> find_column(std::string_view name) const {
    // Asked as on the row before: no search (see `found_`).
    if (lookup_ < found_.size()) {
      const int at = found_[lookup_];
      const std::string& known = names_[static_cast<std::size_t>(at)];
      if (known.size() == name.size() && std::memcmp(known.data(), name.data(), name.size()) == 0) {
        ++lookup_;
        next_column_ = at + 1;
        return at;
      }
    }
    return search_column(name);
  }
  std::int64_t column_int64(int column) const;
  double column_double(int column) const;
  std::string_view column_text(int column) const;
  std::span<const std::byte> column_blob(int column) const;

  sqlite3_stmt* handle() const { return stmt_; }

 private:
  friend class Database;
  Statement(sqlite3* db, sqlite3_stmt* stmt, StatementCache* lender) : db_(db), stmt_(stmt), lender_(lender) {}
  Result<int> parameter_index(std::string_view name) const;
  std::optional<int> search_column(std::string_view name) const;
  Result<void> check(int rc) const;
  // Finalizes the statement, or hands it back to the cache it was lent from.
  void drop() noexcept;

  sqlite3* db_ = nullptr;
  sqlite3_stmt* stmt_ = nullptr;
  StatementCache* lender_ = nullptr;
  // The column names of the current run, taken on the first lookup. A reader asks for the same
  // columns in the same order on every row, so the n-th lookup of a row is first tried at the
  // position the n-th lookup of the row before found (`found_`, `lookup_` counting the lookups of
  // the row), then at the column after the last one found; only a name seen in neither place is
  // searched for. A remembered position is taken only when its name is exactly the one asked for,
  // so it is always the one the search would find, also among names that are not unique. `found_`
  // is emptied whenever `names_` is, so every position in it names a column of `names_`.
  mutable std::vector<std::string> names_;
  mutable bool names_unique_ = true;
  mutable int next_column_ = 0;
  mutable std::vector<int> found_;
  mutable std::size_t lookup_ = 0;
};

// An open connection, closed when dropped.
class Database {
 public:
  // flags as for sqlite3_open_v2 (kOpenReadWrite | kOpenCreate, ...).
  static Result<Database> open(const std::filesystem::path& path, int flags);

  Database(Database&& other) noexcept;
  Database& operator=(Database&& other) noexcept;
  Database(const Database&) = delete;
  Database& operator=(const Database&) = delete;
  ~Database();

  // Runs a script of one or more statements without results.
  Result<void> exec(std::string_view sql);
  // The cached statement of this text when there is one not lent out, else a fresh one.
  Result<Statement> prepare(std::string_view sql);
  // How many statements the cache holds; for the tests of the cache.
  std::size_t cached_statements() const;
  // The failed state of store/store.hpp, which only dropping the Database leaves: from here on
  // exec and prepare answer `error` and leave the connection alone.
  void enter_failed_state(CoreError error);
  bool in_failed_state() const { return failure_.has_value(); }

  // Brings the connection back outside any transaction after a ROLLBACK failed: every statement
  // of the connection is reset (a pending one can keep a transaction from ending) and the
  // transaction rolled back again. True when the connection is then outside any transaction.
  bool leave_transaction() noexcept;

  std::int64_t changes() const;
  std::int64_t last_insert_rowid() const;
  std::string error_message() const;
  sqlite3* handle() const { return db_; }

 private:
  explicit Database(sqlite3* db);
  void close() noexcept;

  sqlite3* db_ = nullptr;
  // On the heap, so that the statements it lent keep its address when the Database moves.
  std::unique_ptr<StatementCache> cache_;
  std::optional<CoreError> failure_;
};

// What a failed check of a database file (its open, quick_check or integrity_check) says about
// the file. Only SQLite's corruption answers, SQLITE_CORRUPT and SQLITE_NOTADB, are
// CorruptDatabase; every other failure (I/O, a full disk, memory, a file that could not be
// opened) says nothing about the file and may pass, and is Storage with SQLite's text.
CoreError failed_check_error(int result_code, std::string text);
// The same for the connection's last failure.
CoreError failed_check_error(const Database& connection);

}  // namespace korvanta::store
