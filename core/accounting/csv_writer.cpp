#include "core/accounting/csv_writer.hpp"

#include <fmt/format.h>

#include <array>
#include <charconv>
#include <deque>
#include <utility>

#include "base/date.hpp"

namespace korvanta::core::accounting {

namespace {

constexpr std::string_view byte_order_mark = "\xEF\xBB\xBF";
constexpr std::string_view line_end = "\r\n";

std::string with_separator(std::string text, const store::CsvFormat& format) {
  if (format.decimal_separator == ".") return text;
  std::string out;
  out.reserve(text.size() + 4);
  for (char c : text) {
    if (c == '.') {
      out += format.decimal_separator;
    } else {
      out += c;
    }
  }
  return out;
}

// Cents as a decimal with two places, written onto the end of `out`; the sign handled apart so the
// most negative amount works.
void append_amount(std::string& out, Money cents, const store::CsvFormat& format) {
  const bool negative = cents < 0;
  const std::uint64_t magnitude = negative ? 0 - static_cast<std::uint64_t>(cents) : static_cast<std::uint64_t>(cents);
  if (negative) out += '-';
  std::array<char, 24> digits{};
  const auto end = std::to_chars(digits.data(), digits.data() + digits.size(), magnitude / 100).ptr;
  out.append(digits.data(), end);
  out += format.decimal_separator;
  const auto cent = static_cast<char>(magnitude % 100);
  out += static_cast<char>('0' + cent / 10);
  out += static_cast<char>('0' + cent % 10);
}

void append_two_digits(std::string& out, unsigned value) {
  out += static_cast<char>('0' + value / 10 % 10);
  out += static_cast<char>('0' + value % 10);
}

// The date onto the end of `out`, nothing when there is none.
void append_date_text(std::string& out, const std::optional<Date>& date, const store::CsvFormat& format) {
  if (!date) return;
  if (format.date_format == store::DateFormat::iso) return append_date(out, *date);
  // make_date gives only the years 0000 to 9999; any other year keeps its sign and all its digits.
  if (date->year < 0 || date->year > 9999) {
    out += fmt_date_de(*date);
    return;
  }
  append_two_digits(out, date->day);
  out += '.';
  append_two_digits(out, date->month);
  out += '.';
  const auto year = static_cast<unsigned>(date->year);
  append_two_digits(out, year / 100);
  append_two_digits(out, year % 100);
}

std::string_view record_type_label(CsvRecordType type) {
  switch (type) {
    case CsvRecordType::invoice: return "Rechnung";
    case CsvRecordType::cancellation: return "Stornorechnung";
    case CsvRecordType::payment: return "Zahlung";
  }
  return {};
}

std::string_view payment_method_label(const std::optional<std::string>& method) {
  if (!method) return {};
  if (*method == "cash") return "Bar";
  if (*method == "bank_transfer") return "Überweisung";
  if (*method == "card_external") return "Karte";
  if (*method == "other") return "Sonstige";
  return *method;
}

bool starts_formula(std::string_view text) {
  if (text.empty()) return false;
  switch (text.front()) {
    case '=': case '+': case '-': case '@': case '\t': case '\r': return true;
    default: return false;
  }
}

// Whether the cell holds the delimiter, a quotation mark or a line break, or starts or ends with a
// blank. A one-byte delimiter is looked for in the same pass as the others.
bool needs_quotes(std::string_view cell, std::string_view delimiter) {
  if (!cell.empty() && (cell.front() == ' ' || cell.back() == ' ')) return true;
  if (delimiter.size() != 1) {
    return cell.find(delimiter) != std::string_view::npos || cell.find_first_of("\"\r\n") != std::string_view::npos;
  }
  const char d = delimiter.front();
  for (const char c : cell) {
    if (c == d || c == '"' || c == '\r' || c == '\n') return true;
  }
  return false;
}

// Whether csv_quote gives the text as it stands: no formula guard and no quotes.
bool stands_as_is(std::string_view text, const store::CsvFormat& format, bool guard) {
  return !(guard && starts_formula(text)) && !needs_quotes(text, format.delimiter);
}

// The cell as csv_quote gives it, written straight onto the end of `out`: a period's file has
// hundreds of thousands of cells, and a string for each of them cost more than all the rest.
void append_unguarded(std::string& out, std::string_view cell, const store::CsvFormat& format) {
  if (!needs_quotes(cell, format.delimiter)) {
    out += cell;
    return;
  }
  out += '"';
  for (char c : cell) {
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
}

void append_quoted(std::string& out, std::string_view text, const store::CsvFormat& format, bool guard) {
  if (!guard || !starts_formula(text)) return append_unguarded(out, text, format);
  std::string cell = "'";
  cell += text;
  append_unguarded(out, cell, format);
}

}  // namespace

bool csv_column_guarded(store::CsvColumn column) {
  using C = store::CsvColumn;
  switch (column) {
    case C::document_number: case C::customer_name: case C::customer_vat_id: case C::job_number:
    case C::description: case C::tax_code: case C::revenue_account: case C::receivables_account:
    case C::payment_reference: case C::payment_account: case C::corrects_document_number:
      return true;
    default:
      return false;
  }
}

namespace {

std::string_view text_or_empty_view(const std::optional<std::string>& text) {
  return text ? std::string_view(*text) : std::string_view();
}

// The text of a tax rate, its trailing zeros dropped. A period's rows carry a handful of rates, each
// on thousands of rows (a document's groups take turns), so each rate met is kept with its text.
class RateText {
 public:
  std::string_view of(const Decimal& value, const store::CsvFormat& format) {
    for (const auto& [rate, text] : known_) {
      if (rate == value) return text;
    }
    known_.emplace_back(value, with_separator(value.normalized().to_string(), format));
    return known_.back().second;
  }

 private:
  std::deque<std::pair<Decimal, std::string>> known_;  // a deque: the texts handed out stay where they are
};

// The cell's text, unquoted, onto the end of `out`.
void append_cell_text(std::string& out, const CsvRecord& row, store::CsvColumn column, const store::CsvFormat& format,
                      RateText& rates) {
  using C = store::CsvColumn;
  const auto text = [&](std::string_view value) { out += value; };
  const auto date = [&](const std::optional<Date>& value) { append_date_text(out, value, format); };
  const auto amount = [&](const std::optional<Money>& value) {
    if (value) append_amount(out, *value, format);
  };
  switch (column) {
    case C::record_type: return text(record_type_label(row.record_type));
    case C::document_number: return text(row.document_number);
    case C::document_date: return date(row.document_date);
    case C::service_date: return date(row.service_date);
    case C::due_date: return date(row.due_date);
    case C::customer_id: return text(row.customer_id);
    case C::customer_name: return text(row.customer_name);
    case C::customer_vat_id: return text(text_or_empty_view(row.customer_vat_id));
    case C::job_number: return text(text_or_empty_view(row.job_number));
    case C::description: return text(row.description);
    case C::tax_code: return text(text_or_empty_view(row.tax_code));
    case C::tax_rate: return text(row.tax_rate ? rates.of(*row.tax_rate, format) : std::string_view());
    case C::net: return amount(row.net);
    case C::tax: return amount(row.tax);
    case C::gross: return amount(row.gross);
    case C::currency: return text(row.currency);
    case C::revenue_account: return text(text_or_empty_view(row.revenue_account));
    case C::receivables_account: return text(text_or_empty_view(row.receivables_account));
    case C::payment_date: return date(row.payment_date);
    case C::payment_method: return text(payment_method_label(row.payment_method));
    case C::payment_reference: return text(text_or_empty_view(row.payment_reference));
    case C::payment_account: return text(text_or_empty_view(row.payment_account));
    case C::corrects_document_number: return text(text_or_empty_view(row.corrects_document_number));
    case C::source_id: return text(row.source_id);
  }
}

}  // namespace

std::string csv_cell(const CsvRecord& row, store::CsvColumn column, const store::CsvFormat& format) {
  std::string cell;
  RateText rates;
  append_cell_text(cell, row, column, format, rates);
  return cell;
}

std::string csv_quote(std::string_view text, const store::CsvFormat& format, bool guard) {
  std::string cell;
  append_quoted(cell, text, format, guard);
  return cell;
}

std::string write_accounting_csv(const store::CsvFormat& format, std::span<const CsvRecord> rows) {
  constexpr std::size_t typical_line_bytes = 256;
  std::string out;
  out.reserve((rows.size() + 1) * typical_line_bytes);
  if (format.encoding == store::CsvEncoding::utf8_bom) out += byte_order_mark;
  auto line = [&](auto&& cell_of) {
    for (std::size_t i = 0; i < format.columns.size(); ++i) {
      if (i != 0) out += format.delimiter;
      cell_of(format.columns[i]);
    }
    out += line_end;
  };
  line([&](store::CsvColumn column) { append_quoted(out, csv_column_label(column), format, false); });
  RateText rates;
  for (const auto& row : rows) {
    // Each cell is written straight onto the end of the text, then looked at: the few that want
    // quotes or the formula guard are written again by csv_quote's rules.
    line([&](store::CsvColumn column) {
      const std::size_t start = out.size();
      append_cell_text(out, row, column, format, rates);
      const std::string_view written(out.data() + start, out.size() - start);
      const bool guarded = csv_column_guarded(column);
      if (!stands_as_is(written, format, guarded)) {
        const std::string cell(written);
        out.resize(start);
        append_quoted(out, cell, format, guarded);
      }
    });
  }
  return out;
}

}  // namespace korvanta::core::accounting
