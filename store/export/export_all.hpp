// The export of all data: every row of the business tables as one JSON value, for the user to keep
// or take elsewhere. Stored files are not part of it; the backup folders carry them.
//
// Every object lists its keys in byte order (the Json value's own order): the top level, the
// tables, each row and each object embedded from a text column. A column value becomes:
//   NULL, BLOB                      null
//   INTEGER                         the integer
//   REAL                            the number (not finite: null)
//   TEXT beginning with { or [ that parses whole (at most 127 levels deep)
//                                   that JSON value, embedded: of a key given twice the last
//                                   stays; numbers without fraction or exponent that fit 64 bits
//                                   stay integers, others become doubles
//   any other TEXT                  the string
// Text is read as UTF-8 with every invalid sequence replaced by U+FFFD.
#pragma once

#include <array>
#include <string_view>

#include "base/error.hpp"
#include "base/json.hpp"
#include "store/sqlite.hpp"
#include "store/store.hpp"

namespace korvanta::store {

// The tables, in the order they are read.
inline constexpr std::array<std::string_view, 20> exported_tables = {
    "organization",  "actor",          "organization_setting",   "number_sequence",  "customer",
    "employee",      "vehicle",        "job",                    "job_calculation",  "job_calculation_revision",
    "invoice_draft", "issued_document", "payment",               "accounting_export", "accounting_export_item",
    "attachment",    "case_document",  "email_message",          "payment_reminder", "audit_log"};

inline constexpr std::string_view export_note = "Fotos und PDF-Dateien sind nicht enthalten; sie liegen in der Datensicherung.";

// One column of the current row.
Json sqlite_value_to_json(const Statement& row, int column);

// {exported_at, format, format_version, note, schema_version, tables}. The caller holds the store
// for the whole read, so no write falls between two tables; exported_at is read after them.
Result<Json> export_all_tables(Store& store);

}  // namespace korvanta::store
