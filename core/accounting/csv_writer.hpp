// The accounting CSV text: the header line of German labels, then one line per booking row, every
// line ended by CR LF (the last one too). Cells are quoted only where a reader would otherwise
// split or trim them, and the text columns that carry user input are guarded against being read
// as spreadsheet formulas.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "core/accounting/csv_format.hpp"
#include "core/accounting/export_rows.hpp"

namespace korvanta::core::accounting {

std::string write_accounting_csv(const store::CsvFormat& format, std::span<const CsvRecord> rows);

// The cell's text before guarding and quoting.
std::string csv_cell(const CsvRecord& row, store::CsvColumn column, const store::CsvFormat& format);
// With `guard`, a text beginning with = + - @ tab or CR gets an apostrophe in front; then it is
// quoted when it holds the delimiter, a quote, CR or LF, or begins or ends with a blank. An empty
// text stays empty.
std::string csv_quote(std::string_view text, const store::CsvFormat& format, bool guard);

// Whether the column's cells are guarded: the texts that may come from a user.
bool csv_column_guarded(store::CsvColumn column);

}  // namespace korvanta::core::accounting
