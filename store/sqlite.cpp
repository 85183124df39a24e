/*
 * Wraps a SQLite connection, its prepared statements and the reuse of those statements.
 * Database::prepare first asks the connection's StatementCache for an idle statement of the same
 * text and compiles a new one only when there is none to lend. The Statement it returns either
 * gives its handle back to the cache or finalizes it when dropped, depending on whether it has a
 * lender. Binding comes before stepping, and column values are read between steps. Once a failure
 * is stored on the Database, exec and prepare answer with that error instead of reaching SQLite.
 */
#include "store/sqlite.hpp"

#include <sqlite3.h>

#include <cstdint>
#include <string>
#include <unordered_map>
#include <utility>

namespace korvanta::store {

// Open flags are handed to SQLite and column types come back from it without translation, so these
// constants must equal SQLite's own.
static_assert(kOpenReadOnly == SQLITE_OPEN_READONLY && kOpenReadWrite == SQLITE_OPEN_READWRITE &&
              kOpenCreate == SQLITE_OPEN_CREATE && kOpenNoMutex == SQLITE_OPEN_NOMUTEX);
static_assert(kColumnInteger == SQLITE_INTEGER && kColumnFloat == SQLITE_FLOAT && kColumnText == SQLITE_TEXT &&
              kColumnBlob == SQLITE_BLOB && kColumnNull == SQLITE_NULL);

namespace {
// SQLite leaves no connection object when it cannot allocate one, hence the fixed text for null.
CoreError storage_error(sqlite3* db) { return CoreError::storage(db ? sqlite3_errmsg(db) : "out of memory"); }

// Folds only A to Z; other bytes, including those of UTF-8 letters, must match exactly.
bool equal_ignoring_ascii_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char x = a[i];
    char y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}
}  // namespace

// Keeps compiled statements by their exact SQL text and owns the handles in its entries, lent or
// idle. An entry is lent to one Statement at a time, since two users of one handle would overwrite
// each other's bindings and position.
class StatementCache {
 public:
  static constexpr std::size_t kCapacity = 128;

  StatementCache() = default;
  StatementCache(const StatementCache&) = delete;
  StatementCache& operator=(const StatementCache&) = delete;
  ~StatementCache() { clear(); }

  // The statement of this text, lent out; null when there is none or it is lent already.
  sqlite3_stmt* borrow(const std::string& sql) {
    auto found = entries_.find(sql);
    if (found == entries_.end() || found->second.lent) return nullptr;
    found->second.lent = true;
    // The clock is a counter raised on every loan, not a time; it only orders entries for
    // eviction.
    found->second.last_used = ++clock_;
    return found->second.stmt;
  }

  // Takes a statement just prepared for this text, lent out; false when the cache has no room
  // (every entry lent), and the caller then owns the statement alone.
  bool adopt(std::string sql, sqlite3_stmt* stmt) {
    // The text is already present when its entry is lent and a second statement was compiled
    // beside it. The entry stays with the first handle, and the second is finalized by its own
    // Statement.
    if (entries_.contains(sql)) return false;
    if (entries_.size() >= kCapacity && !evict_one()) return false;
    entries_.emplace(std::move(sql), Entry{stmt, true, ++clock_});
    return true;
  }

  // The reset ends a run that was left before its last row, and clearing the bindings keeps one
  // user's values from reaching the next, because a reset alone leaves them in place. The entry is
  // then found by handle, as the Statement does not keep its SQL text.
  void give_back(sqlite3_stmt* stmt) noexcept {
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
    for (auto& [sql, entry] : entries_) {
      if (entry.stmt == stmt) {
        entry.lent = false;
        return;
      }
    }
  }

  std::size_t size() const { return entries_.size(); }

  void clear() noexcept {
    for (auto& [sql, entry] : entries_) sqlite3_finalize(entry.stmt);
    entries_.clear();
  }

 private:
  struct Entry {
    sqlite3_stmt* stmt;
    bool lent;
    std::uint64_t last_used;
  };

  // Drops the idle entry with the smallest clock value. With entries last used at 5, 2 and 3, the
  // one at 2 being lent, the entry at 3 goes. Lent entries are passed over because a Statement
  // still holds their handle.
  bool evict_one() {
    auto oldest = entries_.end();
    for (auto it = entries_.begin(); it != entries_.end(); ++it) {
      if (!it->second.lent && (oldest == entries_.end() || it->second.last_used < oldest->second.last_used)) oldest = it;
    }
    if (oldest == entries_.end()) return false;
    sqlite3_finalize(oldest->second.stmt);
    entries_.erase(oldest);
    return true;
  }

  std::unordered_map<std::string, Entry> entries_;
  std::uint64_t clock_ = 0;
};

// The handle is taken out of the source, so the source's destructor finds null and neither returns
// nor finalizes it a second time. The remembered column names and positions travel with it.
Statement::Statement(Statement&& other) noexcept
    : db_(std::exchange(other.db_, nullptr)),
      stmt_(std::exchange(other.stmt_, nullptr)),
      lender_(std::exchange(other.lender_, nullptr)),
      names_(std::exchange(other.names_, {})),
      names_unique_(other.names_unique_),
      next_column_(other.next_column_),
      found_(std::exchange(other.found_, {})),
      lookup_(other.lookup_) {}

Statement& Statement::operator=(Statement&& other) noexcept {
  if (this != &other) {
    // The handle held so far has to be given back or finalized before it is overwritten, or its
    // cache entry would stay lent.
    drop();
    db_ = std::exchange(other.db_, nullptr);
    stmt_ = std::exchange(other.stmt_, nullptr);
    lender_ = std::exchange(other.lender_, nullptr);
    names_ = std::exchange(other.names_, {});
    names_unique_ = other.names_unique_;
    next_column_ = other.next_column_;
    found_ = std::exchange(other.found_, {});
    lookup_ = other.lookup_;
  }
  return *this;
}

Statement::~Statement() { drop(); }

// Ends this object's hold on the handle. Setting it to null makes a repeated call do nothing.
void Statement::drop() noexcept {
  if (stmt_ == nullptr) return;
  if (lender_) {
    lender_->give_back(stmt_);
  } else {
    sqlite3_finalize(stmt_);
  }
  stmt_ = nullptr;
}

Result<void> Statement::check(int rc) const {
  if (rc == SQLITE_OK) return {};
  return std::unexpected(storage_error(db_));
}

Result<int> Statement::parameter_index(std::string_view name) const {
  std::string key(name);
  int index = sqlite3_bind_parameter_index(stmt_, key.c_str());
  if (index == 0) return std::unexpected(CoreError::storage("no such parameter: " + key));
  return index;
}

Result<void> Statement::bind(int index, std::int64_t value) { return check(sqlite3_bind_int64(stmt_, index, value)); }
Result<void> Statement::bind(int index, double value) { return check(sqlite3_bind_double(stmt_, index, value)); }
// SQLITE_TRANSIENT makes SQLite copy the bytes during the call, so a caller may bind a temporary
// string.
Result<void> Statement::bind(int index, std::string_view text) {
  return check(sqlite3_bind_text64(stmt_, index, text.data(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8));
}
Result<void> Statement::bind(int index, std::nullopt_t) { return check(sqlite3_bind_null(stmt_, index)); }
Result<void> Statement::bind_blob(int index, std::span<const std::byte> bytes) {
  // A zero-length blob must stay a blob, not become NULL.
  static const std::byte empty{};
  const void* data = bytes.empty() ? &empty : bytes.data();
  return check(sqlite3_bind_blob64(stmt_, index, data, bytes.size(), SQLITE_TRANSIENT));
}

Result<bool> Statement::step() {
  // A new run may follow a schema change that prepared the statement again: its names are taken anew.
  if (!sqlite3_stmt_busy(stmt_)) {
    names_.clear();
    found_.clear();
  }
  // Lookups are counted anew for each row, so the nth lookup of every row uses slot n of `found_`.
  lookup_ = 0;
  int rc = sqlite3_step(stmt_);
  if (rc == SQLITE_ROW) return true;
  if (rc == SQLITE_DONE) return false;
  return std::unexpected(storage_error(db_));
}

// Steps to the end and discards the rows; a write takes full effect only once its statement has
// been stepped to completion.
Result<void> Statement::run() {
  while (TRY(step())) {
  }
  return {};
}

int Statement::column_count() const { return sqlite3_column_count(stmt_); }
int Statement::column_type(int column) const { return sqlite3_column_type(stmt_, column); }
std::string_view Statement::column_name(int column) const {
  const char* name = sqlite3_column_name(stmt_, column);
  return name ? std::string_view(name) : std::string_view();
}
// Finds a column by name, trying first the one after the last column found. Reading columns in
// select order therefore costs one comparison each, while any other order falls back to a scan
// from the start. A name that is not found leaves the guess and the lookup count unchanged.
std::optional<int> Statement::search_column(std::string_view name) const {
  const int count = column_count();
  if (names_.empty() && count > 0) {
    names_.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) names_.emplace_back(column_name(i));
    names_unique_ = true;
    // The quick guess is allowed only when no two names are equal ignoring case. With duplicates
    // it could pick the later column, whereas the scan settles on the first.
    for (std::size_t i = 0; i < names_.size() && names_unique_; ++i) {
      for (std::size_t k = i + 1; k < names_.size(); ++k) {
        if (equal_ignoring_ascii_case(names_[i], names_[k])) {
          names_unique_ = false;
          break;
        }
      }
    }
    next_column_ = 0;
    found_.clear();
  }
  const auto named = [&](int i) { return i >= 0 && i < count && names_[static_cast<std::size_t>(i)] == name; };
  int at = -1;
  if (names_unique_ && named(next_column_)) {
    at = next_column_;
  } else {
    for (int i = 0; i < count && at < 0; ++i) {
      if (equal_ignoring_ascii_case(names_[static_cast<std::size_t>(i)], name)) at = i;
    }
    if (at < 0) return std::nullopt;
  }
  // Records the position for this lookup's slot, overwriting what an earlier row left there.
  if (lookup_ < found_.size()) {
    found_[lookup_] = at;
  } else {
    found_.push_back(at);
  }
  ++lookup_;
  // Wraps to the first column after the last. With id, make, notes: finding id sets the guess to
  // 1; asking for notes next misses at 1, is scanned to 2, and sets the guess back to 0.
  next_column_ = at + 1 < count ? at + 1 : 0;
  return at;
}

std::int64_t Statement::column_int64(int column) const { return sqlite3_column_int64(stmt_, column); }
double Statement::column_double(int column) const { return sqlite3_column_double(stmt_, column); }
// The text is fetched before its size because fetching may convert the value, and the size must be
// that of the converted bytes. The view points into SQLite's memory and ends with the next step,
// reset or finalize; NULL reads as an empty view.
std::string_view Statement::column_text(int column) const {
  const auto* text = sqlite3_column_text(stmt_, column);
  auto size = static_cast<std::size_t>(sqlite3_column_bytes(stmt_, column));
  return text ? std::string_view(reinterpret_cast<const char*>(text), size) : std::string_view();
}
// SQLite returns a null pointer for a zero-length blob as well as for NULL, so both read as an
// empty span; column_type tells them apart.
std::span<const std::byte> Statement::column_blob(int column) const {
  const void* data = sqlite3_column_blob(stmt_, column);
  auto size = static_cast<std::size_t>(sqlite3_column_bytes(stmt_, column));
  return data ? std::span(static_cast<const std::byte*>(data), size) : std::span<const std::byte>();
}

Result<Database> Database::open(const std::filesystem::path& path, int flags) {
  const std::string& native = path.native();
  // The path is passed as a C string, which would end at an embedded NUL and open a different
  // file.
  if (native.find('\0') != std::string::npos) {
    return std::unexpected(CoreError::storage("path contains a NUL character"));
  }
  sqlite3* db = nullptr;
  int rc = sqlite3_open_v2(native.c_str(), &db, flags, nullptr);
  if (rc != SQLITE_OK) {
    // A failed open usually still yields a handle that must be closed. Its message is copied
    // first, because it belongs to that handle.
    std::string message = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    sqlite3_close_v2(db);
    return std::unexpected(CoreError::storage(std::move(message)));
  }
  sqlite3_extended_result_codes(db, 1);
  return Database(db);
}

// The cache lives on the heap so that its address survives a move of the Database; Statements
// already lent hold a pointer to it.
Database::Database(sqlite3* db) : db_(db), cache_(std::make_unique<StatementCache>()) {}

Database::Database(Database&& other) noexcept
    : db_(std::exchange(other.db_, nullptr)),
      cache_(std::move(other.cache_)),
      failure_(std::exchange(other.failure_, std::nullopt)) {}

Database& Database::operator=(Database&& other) noexcept {
  if (this != &other) {
    close();
    db_ = std::exchange(other.db_, nullptr);
    cache_ = std::move(other.cache_);
    failure_ = std::exchange(other.failure_, std::nullopt);
  }
  return *this;
}

Database::~Database() { close(); }

// Cached statements are finalized before the connection is closed, since they belong to it. A
// moved-from Database has neither cache nor handle, and closing a null handle does nothing.
void Database::close() noexcept {
  if (cache_) cache_->clear();
  sqlite3_close_v2(db_);
  db_ = nullptr;
}

void Database::enter_failed_state(CoreError error) { failure_ = std::move(error); }

Result<void> Database::exec(std::string_view sql) {
  if (failure_) return std::unexpected(*failure_);
  // The copy supplies the terminating NUL that sqlite3_exec needs and a string_view does not
  // promise.
  std::string script(sql);
  char* message = nullptr;
  int rc = sqlite3_exec(db_, script.c_str(), nullptr, nullptr, &message);
  if (rc == SQLITE_OK) return {};
  // The message is allocated by SQLite, so it is copied and then released with sqlite3_free.
  std::string text = message ? message : sqlite3_errmsg(db_);
  sqlite3_free(message);
  return std::unexpected(CoreError::storage(std::move(text)));
}

Result<Statement> Database::prepare(std::string_view sql) {
  if (failure_) return std::unexpected(*failure_);
  std::string key(sql);
  if (sqlite3_stmt* cached = cache_->borrow(key)) return Statement(db_, cached, cache_.get());
  sqlite3_stmt* stmt = nullptr;
  // The persistent flag tells SQLite that the statement will be kept and reused for a long time.
  int rc = sqlite3_prepare_v3(db_, sql.data(), static_cast<int>(sql.size()), SQLITE_PREPARE_PERSISTENT, &stmt,
                              nullptr);
  if (rc != SQLITE_OK) {
    sqlite3_finalize(stmt);
    return std::unexpected(storage_error(db_));
  }
  // Text holding only blanks or comments compiles without error but yields no statement.
  if (stmt == nullptr) return std::unexpected(CoreError::storage("empty statement"));
  if (cache_->adopt(std::move(key), stmt)) return Statement(db_, stmt, cache_.get());
  // Without a lender the Statement finalizes the handle itself. This happens when the text is
  // already lent or all 128 entries are.
  return Statement(db_, stmt, nullptr);
}

// Resets every statement of the connection first, so that no unfinished read or write is still
// running when the rollback comes. True means the connection is back in autocommit mode, with no
// transaction open.
bool Database::leave_transaction() noexcept {
  for (sqlite3_stmt* stmt = sqlite3_next_stmt(db_, nullptr); stmt != nullptr; stmt = sqlite3_next_stmt(db_, stmt)) {
    sqlite3_reset(stmt);
  }
  // SQLite ends a transaction by itself after some errors, and a ROLLBACK would then fail for want
  // of one.
  if (sqlite3_get_autocommit(db_) != 0) return true;
  ignore_failure(exec("ROLLBACK"), "the connection's state after it is the answer");
  return sqlite3_get_autocommit(db_) != 0;
}

std::size_t Database::cached_statements() const { return cache_ ? cache_->size() : 0; }

std::int64_t Database::changes() const { return sqlite3_changes64(db_); }
std::int64_t Database::last_insert_rowid() const { return sqlite3_last_insert_rowid(db_); }
std::string Database::error_message() const { return sqlite3_errmsg(db_); }

CoreError failed_check_error(int result_code, std::string text) {
  // The low byte of an extended result code is its primary code: 267 is 11 + 256, and 267 & 0xFF
  // gives 11, SQLITE_CORRUPT.
  const int primary = result_code & 0xFF;
  if (primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB) return CoreError::corrupt_database(std::move(text));
  return CoreError::storage(std::move(text));
}

// Reads the code and message of the connection's latest call, so it must be asked before that
// connection is used again.
CoreError failed_check_error(const Database& connection) {
  return failed_check_error(sqlite3_extended_errcode(connection.handle()), connection.error_message());
}

}  // namespace korvanta::store
