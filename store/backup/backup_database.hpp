// What the backup writer and the verifier both ask of a database copy and of a backup's files, so
// that the two count, list and hash in exactly the same way. Every connection opened here is
// read-only and leaves no journal, lock or side file beside the database.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.hpp"
#include "store/backup/backup_files.hpp"
#include "store/backup/manifest.hpp"

namespace korvanta::store {

// The tables whose rows a manifest counts, in the order they are checked.
inline constexpr std::array<std::string_view, 13> counted_tables = {
    "organization", "customer", "vehicle", "job", "job_calculation", "invoice_draft", "issued_document",
    "payment", "accounting_export", "audit_log", "sync_outbox", "attachment", "case_document"};

struct FileDigest {
  std::uint64_t size = 0;
  std::string sha256;
};

// Streams the file through SHA-256 in 64 KiB blocks; fails with the step "open" or "read".
Result<FileDigest> hash_file(const std::filesystem::path& path);

struct DatabaseContent {
  std::int64_t schema_version = 0;
  // Only the counted tables that exist in the file.
  RecordCounts record_counts;
};

// Integrity check, schema version, schema and row counts of a database file. A file that fails the
// integrity check, or that SQLite finds damaged or no database, is CorruptDatabase; one that cannot
// be opened or read (missing, I/O, memory) is Storage; a schema newer than this program's is
// IncompatibleDatabase; tables, indexes, triggers or views other than exactly those this program's
// migrations make for the file's version are the backup error "database schema does not match
// version N: " and the first differing object ("table notes"), so that nothing foreign
// (a trigger of its own, a guard dropped) is ever restored; SQLite's own statistics tables do not
// count. A failing query is Storage.
Result<DatabaseContent> check_backup_database(const std::filesystem::path& path);

// A stored file the database refers to, and the most bytes its rows allow it: the largest size a
// row records for it, at least the import limit for the logo, whose setting records no size.
struct ReferencedFile {
  std::string sha256;
  std::uint64_t max_bytes = 0;
};

// The stored files the database refers to: the logo of "documents.settings", every attachment
// and every case document, archived ones too; without repeats, in ascending order of the hash.
Result<std::vector<ReferencedFile>> referenced_files(const std::filesystem::path& path);
// The hashes of referenced_files.
Result<std::vector<std::string>> referenced_file_hashes(const std::filesystem::path& path);

}  // namespace korvanta::store
