// The export manifest's one writer and one reader: a round trip to the byte, any key order,
// and the reader's refusals as a table.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/accounting/export_manifest.hpp"

namespace korvanta::core::accounting {
namespace {

// Pins the manifest's JSON form without a store: what the reader accepts comes back from the
// writer in one fixed form, and what it refuses is named in a message with its position. kManifest
// is that fixed form, and almost every case is this text with a small change made by replaced. The
// first test sends each text through reader and writer by way of rewritten; the second looks at
// the reader's error alone.
const std::string kManifest =
    R"({"id":"0190f7a1-0000-7000-8000-000000000001","organization_id":"0190f7a1-0000-7000-8000-000000000002",)"
    R"("provider":"generic_csv","format_version":1,)"
    R"("request":{"period_from":"2026-01-01","period_to":"2026-01-31","include_payments":true,"confirm_reexport":false},)"
    R"("configuration":{"csv_format":{"delimiter":";","decimal_separator":",","date_format":"german","encoding":"utf8_bom",)"
    R"("columns":["record_type","gross"]},"csv_format_version":null,"account_mapping":null,"account_mapping_version":null},)"
    R"("configuration_sha256":"aa","validation":{"errors":[],"warnings":[{"code":"no_account_mapping","source":null,"detail":null}]},)"
    R"("totals":{"document_count":1,"payment_count":0,"by_tax_code":[{"tax_code":"19","tax_rate_percent":"19.00","net":100,"tax":19,"gross":119}],)"
    R"("documents_gross":119,"payments_total":0},"row_count":1,)"
    R"("sources":[{"source_type":"issued_document","source_id":"0190f7a1-0000-7000-8000-000000000003","reference":"RE-1"}],)"
    R"("file_name":"korvanta-buchungen_2026-01-01_2026-01-31.csv","content_sha256":"bb","reexport_of":[],)"
    R"("created_at":"2026-01-31T08:15:00.123Z","created_by":"0190f7a1-0000-7000-8000-000000000004",)"
    R"("device_id":"0190f7a1-0000-7000-8000-000000000005"})";

// Changes the first match only. A missing match throws, since the case would otherwise run on the
// unchanged text and prove nothing.
std::string replaced(std::string text, std::string_view from, std::string_view to) {
  const auto at = text.find(from);
  if (at == std::string::npos) throw std::runtime_error("no " + std::string(from));
  return text.replace(at, from.size(), to);
}

// A refusal comes back as text, so a failed comparison prints the reader's reason beside the
// expected manifest.
std::string rewritten(const std::string& text) {
  auto manifest = from_json_text<store::ExportManifest>(text);
  return manifest ? to_compact_text(OrderedJson(*manifest)) : "refused: " + manifest.error().text();
}

TEST(ExportManifest, ReadsAnyFormAndWritesTheOneForm) {
  struct Case {
    const char* name;
    std::string text;
  };
  const std::vector<Case> cases = {
      {"as written", kManifest},
      {"keys in another order",
       replaced(replaced(kManifest, R"({"id":"0190f7a1-0000-7000-8000-000000000001",)", "{"),
                R"("device_id")", R"("id":"0190f7a1-0000-7000-8000-000000000001","device_id")")},
      {"an unknown key", replaced(kManifest, R"("provider")", R"("extra":{"x":[1,null]},"provider")")},
      {"whitespace around", "  " + kManifest + "\n"},
      {"a UUID in upper case", replaced(kManifest, "000000000005", "00000000000A")},
      {"another offset, finer than milliseconds",
       replaced(kManifest, "2026-01-31T08:15:00.123Z", "2026-01-31T09:15:00.123456+01:00")},
  };
  for (const auto& c : cases) {
    // Nearly every case must come back as kManifest itself: the unknown key is dropped, the moved
    // id returns to the front, and 09:15:00.123456+01:00 becomes 08:15:00.123Z, shifted to UTC and
    // cut to milliseconds.
    std::string expected = kManifest;
    // Here the UUID itself differs, ending in A for 5, so the expected text differs as well and
    // has it in lower case. The name is compared as a string_view because two const char pointers
    // would compare by address.
    if (std::string_view(c.name) == "a UUID in upper case") expected = replaced(kManifest, "000000000005", "00000000000a");
    EXPECT_EQ(rewritten(c.text), expected) << c.name;
  }
  // The reader does not insist on version 1; a 2 is kept and written back as it came.
  EXPECT_EQ(rewritten(replaced(kManifest, R"("format_version":1)", R"("format_version":2)")),
            replaced(kManifest, R"("format_version":1)", R"("format_version":2)"));
}

TEST(ExportManifest, RefusalsNameTheFault) {
  struct Case {
    const char* name;
    std::string text;
    // Only the start of the message is fixed, so a case need not spell out the column at which the
    // reader stopped.
    std::string begins;
  };
  // With provider and row_count both gone, provider is reported, as it is declared first. An array
  // is read by position and needs all 17 fields, so one element is too few. A count of 1.0 is
  // refused although it is whole. The malformed case stops after 40 characters, inside the first
  // UUID, so the text ends within a string.
  const std::vector<Case> cases = {
      {"a key missing", replaced(kManifest, R"("row_count":1,)", ""), "missing field `row_count`"},
      {"the first missing in declaration order", replaced(replaced(kManifest, R"("row_count":1,)", ""), R"("provider":"generic_csv",)", ""),
       "missing field `provider`"},
      {"a key repeated with the same value",
       replaced(kManifest, R"("provider")", R"("id":"0190f7a1-0000-7000-8000-000000000001","provider")"),
       "duplicate field `id`"},
      {"neither object nor array", "17", "invalid type: integer `17`, expected struct ExportManifest"},
      {"a short array", R"(["0190f7a1-0000-7000-8000-000000000001"])",
       "invalid length 1, expected struct ExportManifest with 17 elements"},
      {"a UUID not a string", replaced(kManifest, R"("created_by":"0190f7a1-0000-7000-8000-000000000004")", R"("created_by":4)"),
       "invalid type: integer `4`"},
      {"a UUID string not a UUID", replaced(kManifest, "0190f7a1-0000-7000-8000-000000000004", "nope"), "UUID parsing failed: invalid character"},
      {"created_at not RFC 3339", replaced(kManifest, "2026-01-31T08:15:00.123Z", "31.01.2026"), "premature end of input"},
      {"row_count negative", replaced(kManifest, R"("row_count":1)", R"("row_count":-1)"),
       "invalid value: integer `-1`, expected u64"},
      {"row_count fractional", replaced(kManifest, R"("row_count":1)", R"("row_count":1.0)"),
       "invalid type: floating point `1.0`, expected u64"},
      {"a list null", replaced(kManifest, R"("reexport_of":[])", R"("reexport_of":null)"),
       "invalid type: null, expected a sequence"},
      {"text after the object", kManifest + " x", "trailing characters"},
      {"malformed", kManifest.substr(0, 40), "EOF while parsing"},
  };
  for (const auto& c : cases) {
    auto read = from_json_text<store::ExportManifest>(c.text);
    // Has to be an ASSERT: error() may not be read from a Result that holds a value.
    ASSERT_FALSE(read.has_value()) << c.name;
    const std::string text = read.error().text();
    EXPECT_EQ(text.substr(0, c.begins.size()), c.begins) << c.name << ": " << text;
    // Every text here is a single line, so the line is known and only the column is left open.
    EXPECT_NE(text.find(" at line 1 column "), std::string::npos) << c.name << ": " << text;
  }
}

}  // namespace
}  // namespace korvanta::core::accounting
