// The accounting CSV: the built-in format, the format's reader, and the writer's cells, quoting,
// formula guard and line ends, each as a table.
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "core/accounting/csv_format.hpp"
#include "core/accounting/csv_writer.hpp"
#include "core/tests/accounting_support.hpp"
#include "store/records/csv_format_json.hpp"

namespace korvanta::core::accounting {
namespace {

using testing::day;

// The defaults are a semicolon, a decimal comma and UTF-8 without a byte order mark, so a case
// names only what it varies. Dates are fixed to the German form; a test that needs another sets
// date_format afterwards.
store::CsvFormat format_of(std::vector<store::CsvColumn> columns, std::string delimiter = ";", std::string separator = ",",
                           store::CsvEncoding encoding = store::CsvEncoding::utf8) {
  return store::CsvFormat{std::move(delimiter), std::move(separator), store::DateFormat::german, encoding, std::move(columns)};
}

// The base record of the writer tests. Fields not set here, such as net and due_date, stay absent,
// and the cases for empty cells depend on that.
CsvRecord invoice_row() {
  CsvRecord r;
  r.record_type = CsvRecordType::invoice;
  r.document_number = "RE-1";
  r.document_date = day("2025-03-05");
  r.customer_name = "Autohaus Berg";
  // Amounts are in cents: this one is written as 119,00.
  r.gross = 11900;
  r.currency = "EUR";
  return r;
}

// Compares the whole JSON text, so a changed key order, column order or default fails here. Of the
// columns the reader knows, due_date, customer_id and source_id are not in the built-in format.
TEST(CsvFormat, DefaultIsExactlyTheBuiltInFormat) {
  EXPECT_EQ(to_compact_text(OrderedJson(default_csv_format())),
            R"({"delimiter":";","decimal_separator":",","date_format":"german","encoding":"utf8_bom","columns":[)"
            R"("record_type","document_number","document_date","service_date","customer_name","customer_vat_id",)"
            R"("description","tax_code","tax_rate","net","tax","gross","currency","revenue_account",)"
            R"("receivables_account","payment_date","payment_method","payment_reference","payment_account",)"
            R"("corrects_document_number","job_number"]})");
}

TEST(CsvFormat, ReaderTakesOneCharacterAndExactNames) {
  struct Case {
    std::string text;
    std::string refusal;  // empty: reads
  };
  // One character means one code point, not one byte: "ä" takes two bytes in UTF-8 and is
  // accepted, while two semicolons or none are refused. The second case gives the fields as an
  // array in their declared order. Names are matched with their case, so "German" is refused. The
  // column in a message is where the offending value ends: the closing quote of ";;" is the 17th
  // character of its text.
  const std::vector<Case> cases = {
      {R"({"delimiter":"\t","decimal_separator":"ä","date_format":"iso","encoding":"utf8","columns":[]})", ""},
      {R"([";",",","german","utf8_bom",["source_id"]])", ""},
      {R"({"delimiter":";;","decimal_separator":",","date_format":"german","encoding":"utf8","columns":[]})",
       R"(invalid value: string ";;", expected a character at line 1 column 17)"},
      {R"({"delimiter":"","decimal_separator":",","date_format":"german","encoding":"utf8","columns":[]})",
       R"(invalid value: string "", expected a character at line 1 column 15)"},
      {R"({"delimiter":";","decimal_separator":",","date_format":"German","encoding":"utf8","columns":[]})",
       "unknown variant `German`, expected `german` or `iso` at line 1 column 63"},
      {R"({"delimiter":";","decimal_separator":",","date_format":"german","encoding":"utf8","columns":["vat"]})",
       "unknown variant `vat`, expected one of `record_type`, `document_number`, `document_date`, `service_date`, "
       "`due_date`, `customer_id`, `customer_name`, `customer_vat_id`, `job_number`, `description`, `tax_code`, "
       "`tax_rate`, `net`, `tax`, `gross`, `currency`, `revenue_account`, `receivables_account`, `payment_date`, "
       "`payment_method`, `payment_reference`, `payment_account`, `corrects_document_number`, `source_id` at line 1 "
       "column 98"},
      {R"({"delimiter":";","decimal_separator":",","date_format":"german","encoding":"utf8"})",
       "missing field `columns` at line 1 column 82"},
  };
  for (const auto& c : cases) {
    auto read = from_json_text<store::CsvFormat>(c.text);
    // A successful read stands as the empty string, so one comparison covers both outcomes.
    // Accepted texts are checked only for being read, not for the values they give.
    EXPECT_EQ(read ? std::string() : read.error().text(), c.refusal) << c.text;
  }
}

// Checks one cell at a time, before any header or line end comes into play.
TEST(CsvWriter, CellsOfAmountsRatesAndDates) {
  using C = store::CsvColumn;
  struct Case {
    const char* name;
    store::CsvColumn column;
    CsvRecord row;
    std::string separator;
    store::DateFormat dates;
    std::string cell;
  };
  // Copies the base record and changes it for one case, so that cases cannot affect each other.
  auto with = [](auto change) {
    CsvRecord r = invoice_row();
    change(r);
    return r;
  };
  // Amounts keep two decimals while rates drop trailing zeros: 10.70 becomes 10,7 and 19.00
  // becomes 19. An absent value gives an empty cell, but a zero is written out. For -5 the sign
  // has to survive a whole part of 0. The smallest amount has no positive counterpart in its type,
  // so a writer that merely negated it would overflow. The decimal separator follows the format,
  // as the zero case with a point shows.
  const std::vector<Case> cases = {
      {"two decimals", C::gross, with([](CsvRecord& r) { r.gross = 123456; }), ",", store::DateFormat::german, "1234,56"},
      {"small negative", C::gross, with([](CsvRecord& r) { r.gross = -5; }), ",", store::DateFormat::german, "-0,05"},
      {"zero", C::gross, with([](CsvRecord& r) { r.gross = 0; }), ".", store::DateFormat::german, "0.00"},
      {"largest", C::gross, with([](CsvRecord& r) { r.gross = std::numeric_limits<Money>::max(); }), ",",
       store::DateFormat::german, "92233720368547758,07"},
      {"smallest", C::net, with([](CsvRecord& r) { r.net = std::numeric_limits<Money>::min(); }), ",",
       store::DateFormat::german, "-92233720368547758,08"},
      {"absent net", C::net, invoice_row(), ",", store::DateFormat::german, ""},
      {"rate without trailing zeros", C::tax_rate, with([](CsvRecord& r) { r.tax_rate = Decimal::parse("19.00"); }), ",",
       store::DateFormat::german, "19"},
      {"rate with its separator", C::tax_rate, with([](CsvRecord& r) { r.tax_rate = Decimal::parse("10.70"); }), ",",
       store::DateFormat::german, "10,7"},
      {"zero rate", C::tax_rate, with([](CsvRecord& r) { r.tax_rate = Decimal::parse("0.00"); }), ",",
       store::DateFormat::german, "0"},
      {"german date", C::document_date, with([](CsvRecord& r) { r.document_date = day("2026-01-31"); }), ",",
       store::DateFormat::german, "31.01.2026"},
      {"iso date", C::document_date, with([](CsvRecord& r) { r.document_date = day("2026-01-31"); }), ",",
       store::DateFormat::iso, "2026-01-31"},
      {"absent due date", C::due_date, invoice_row(), ",", store::DateFormat::german, ""},
      {"cancellation", C::record_type, with([](CsvRecord& r) { r.record_type = CsvRecordType::cancellation; }), ",",
       store::DateFormat::german, "Stornorechnung"},
      {"method label", C::payment_method, with([](CsvRecord& r) { r.payment_method = "bank_transfer"; }), ",",
       store::DateFormat::german, "Überweisung"},
  };
  for (const auto& c : cases) {
    store::CsvFormat format = format_of({c.column}, ";", c.separator);
    // Set after the helper, which fixes the German form.
    format.date_format = c.dates;
    EXPECT_EQ(csv_cell(c.row, c.column, format), c.cell) << c.name;
  }
}

TEST(CsvWriter, QuotesOnlyWhereNeededAndGuardsFormulas) {
  struct Case {
    const char* name;
    std::string text;
    std::string delimiter;
    // Whether a text that begins like a formula gets an apostrophe in front.
    bool guard;
    std::string cell;
  };
  // The guard comes first and the quotes go around its result: =a;b becomes '=a;b and is then
  // quoted for the semicolon. Quotes are needed for the delimiter, a quote mark, a line break or a
  // blank at either end; a blank inside needs none, and an inner quote mark is doubled. A leading
  // tab is guarded but not quoted unless it is the delimiter, while a carriage return needs both.
  // The last case has a delimiter of more than one byte in UTF-8.
  const std::vector<Case> cases = {
      {"plain", "Dach", ";", true, "Dach"},
      {"delimiter", "Dach; Haube", ";", true, "\"Dach; Haube\""},
      {"inner quote", "Typ \"A\"", ";", true, "\"Typ \"\"A\"\"\""},
      {"line break kept inside", "Dach\nHaube", ";", true, "\"Dach\nHaube\""},
      {"leading blank", " Berg", ";", true, "\" Berg\""},
      {"trailing blank", "Berg ", ";", true, "\"Berg \""},
      {"inner blank only", "Auto Berg", ";", true, "Auto Berg"},
      {"equals sign", "=SUMME(A1)", ";", true, "'=SUMME(A1)"},
      {"hyphen-minus", "-Rabatt", ";", true, "'-Rabatt"},
      {"plus and at", "@x", ";", true, "'@x"},
      {"tab, not the delimiter", "\tx", ";", true, "'\tx"},
      {"carriage return: guarded, then quoted", "\rx", ";", true, "\"'\rx\""},
      {"guard off", "-12,50", ";", false, "-12,50"},
      {"guard then quote for the delimiter", "=a;b", ";", true, "\"'=a;b\""},
      {"empty never quoted", "", ";", true, ""},
      {"tab as delimiter quotes a tab", "a\tb", "\t", false, "\"a\tb\""},
      {"delimiter outside ASCII", "a§b", "§", false, "\"a§b\""},
  };
  for (const auto& c : cases) {
    // The format has no columns, as only its delimiter varies in this table.
    EXPECT_EQ(csv_quote(c.text, format_of({}, c.delimiter), c.guard), c.cell) << c.name;
  }
}

// Checks header, rows, line ends and byte order mark together, as the bytes of the finished text.
TEST(CsvWriter, WholeTexts) {
  using C = store::CsvColumn;
  // One row with a formula-like description and a negative amount, to show that the guard goes by
  // column: the text gets its apostrophe, while -12,50 stays a plain number.
  CsvRecord guarded = invoice_row();
  guarded.description = "=1+1";
  guarded.gross = -1250;
  struct Case {
    const char* name;
    store::CsvFormat format;
    std::vector<CsvRecord> rows;
    std::string text;
  };
  // The header is written even without rows, and each line ends in CR LF, the last one too; with
  // no columns, the header and two rows are three empty lines. Header labels are quoted by the
  // same rule as cells, which a blank as delimiter brings out. The literal of the byte order mark
  // stands apart from "Belegart" because B and e are hex digits and would be read into its last
  // escape.
  const std::vector<Case> cases = {
      {"byte order mark, header, one row",
       format_of({C::record_type, C::document_number, C::gross}, ";", ",", store::CsvEncoding::utf8_bom),
       {invoice_row()},
       "\xEF\xBB\xBF" "Belegart;Belegnummer;Brutto\r\nRechnung;RE-1;119,00\r\n"},
      {"no byte order mark", format_of({C::record_type}), {invoice_row()}, "Belegart\r\nRechnung\r\n"},
      {"no rows: the header alone", format_of({C::tax_rate, C::currency}), {}, "Steuersatz %;Währung\r\n"},
      {"guard on description only, not on a negative amount", format_of({C::description, C::gross}),
       {guarded},
       "Beschreibung;Brutto\r\n'=1+1;-12,50\r\n"},
      {"comma as both: every amount quoted", format_of({C::gross}, ",", ","), {invoice_row()},
       "Brutto\r\n\"119,00\"\r\n"},
      {"labels holding the delimiter are quoted", format_of({C::customer_vat_id, C::tax_rate, C::corrects_document_number}, " "),
       {},
       "\"USt-IdNr. Kunde\" \"Steuersatz %\" \"Storniert Beleg\"\r\n"},
      {"no columns: empty lines", format_of({}), {invoice_row(), invoice_row()}, "\r\n\r\n\r\n"},
      {"a column twice", format_of({C::document_number, C::document_number}), {invoice_row()},
       "Belegnummer;Belegnummer\r\nRE-1;RE-1\r\n"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(write_accounting_csv(c.format, c.rows), c.text) << c.name;
  }
}

}  // namespace
}  // namespace korvanta::core::accounting
