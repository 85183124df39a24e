// The row builder and the reconciliation of an export, each over a table of small periods.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "core/accounting/reconciliation.hpp"
#include "core/tests/accounting_support.hpp"
#include "core/tests/master_data_support.hpp"
#include "store/records/export_manifest_json.hpp"

namespace korvanta::core::accounting {
namespace {

using testing::cancellation_of;
using testing::document;
using testing::payment_of;
using K = store::DocumentKind;

// Has no entry for card_external, which is what lets the payment case below end in
// unmapped_payment_method. An entry added here can change the errors that a case expects.
store::AccountMapping full_mapping() {
  return store::AccountMapping{{{"19", "8400"}, {"7", "8300"}}, "1400", {{"bank_transfer", "1200"}, {"cash", "1000"}}};
}

// One line per row: type, number, code, gross, revenue, receivables, payment account, description.
std::vector<std::string> row_lines(const AccountingRowSet& set) {
  std::vector<std::string> lines;
  for (const auto& r : set.rows) {
    lines.push_back(fmt::format("{} {} {} {} {} {} {} {}", static_cast<int>(r.record_type), r.document_number,
                                r.tax_code.value_or("-"), r.gross, r.revenue_account.value_or("-"),
                                r.receivables_account.value_or("-"), r.payment_account.value_or("-"), r.description));
  }
  return lines;
}

// Keeps the order of the report, so that issues in a wrong order fail too. A dash stands for an
// issue without a source, such as no_account_mapping, or without a detail.
std::vector<std::string> issue_lines(const std::vector<store::ExportIssue>& issues) {
  std::vector<std::string> lines;
  for (const auto& i : issues) {
    lines.push_back(i.code + " " + (i.source ? i.source->reference : "-") + " " + i.detail.value_or("-"));
  }
  return lines;
}

TEST(AccountingRows, BuildsRowsIssuesAndSourcesInTheirOrder) {
  // RE-9 and RE-10 share a date, and by bytes RE-10 comes first because '1' is below '9'. RE-1
  // would precede both, but its date is a day later, so it has to come out last: the date outranks
  // the number.
  const auto re9 = document("RE-9", "2025-03-05", {{"19", "19.00", 10000, 1900}});
  const auto re10 = document("RE-10", "2025-03-05", {{"19", "19.00", 20000, 3800}, {"7", "7", 1000, 70}});
  const auto re1_later = document("RE-1", "2025-03-06", {{"19", "19", 100, 19}});
  auto v2 = document("RE-2", "2025-03-01", {{"19", "19", 100, 19}});
  v2.snapshot.schema_version = 2;
  const auto storno = cancellation_of(re9, "ST-1", "2025-03-07");

  // Both RE-9 payments were received on the same day, so recorded_at decides: 2000 before 3000.
  // The RE-10 payment was recorded last, at 9000, yet received a day earlier, and must come first.
  auto early = payment_of(re9, 11900, "2025-03-10", "bank_transfer", 2000);
  auto reversal = payment_of(re9, -11900, "2025-03-10", "bank_transfer", 3000);
  reversal.payment.reverses_payment_id = early.payment.id;
  const auto first = payment_of(re10, 500, "2025-03-09", "card_external", 9000);

  // An absent mapping and a mapping with empty maps are different inputs: the first gives one
  // warning for the whole export, the second an error for each tax group.
  struct Case {
    const char* name;
    std::vector<store::BookedDocument> documents;
    std::vector<PaymentWithDocument> payments;
    std::optional<store::AccountMapping> mapping;
    std::vector<std::string> rows;
    std::vector<std::string> errors;
    std::vector<std::string> warnings;
  };
  // Gross is the net plus the tax of a group: for RE-10, 20000 + 3800 = 23800 and 1000 + 70 =
  // 1070. Groups keep the order of the snapshot, while the two ordering cases hand in their
  // documents or payments unsorted. The texts Dach 19 and Dach 7 come from the lines that
  // document() makes.
  const std::vector<Case> cases = {
      {"nothing, with a mapping", {}, {}, full_mapping(), {}, {}, {}},
      {"byte order of numbers within a date, then by date; groups in snapshot order",
       {re1_later, re9, re10},
       {},
       full_mapping(),
       {"0 RE-10 19 23800 8400 1400 - Dach 19", "0 RE-10 7 1070 8300 1400 - Dach 7",
        "0 RE-9 19 11900 8400 1400 - Dach 19", "0 RE-1 19 119 8400 1400 - Dach 19"},
       {},
       {}},
      {"no mapping: one warning, no accounts, no account errors",
       {re9},
       {first},
       std::nullopt,
       {"0 RE-9 19 11900 - - - Dach 19", "2 RE-10 - 500 - - - Zahlung RE-10"},
       {},
       {"no_account_mapping - -"}},
      {"empty revenue map: one error per group, receivables still filled",
       {re10},
       {},
       store::AccountMapping{{}, "1400", {}},
       {"0 RE-10 19 23800 - 1400 - Dach 19", "0 RE-10 7 1070 - 1400 - Dach 7"},
       {"unmapped_tax_code RE-10 19", "unmapped_tax_code RE-10 7"},
       {}},
      {"unsupported snapshot: no rows, an error without detail",
       {v2, re1_later},
       {},
       full_mapping(),
       {"0 RE-1 19 119 8400 1400 - Dach 19"},
       {"unsupported_snapshot_version RE-2 -"},
       {}},
      {"cancellation keeps its own signs",
       {storno},
       {},
       full_mapping(),
       {"1 ST-1 19 -11900 8400 1400 - Dach 19"},
       {},
       {}},
      {"payments by date, then recorded_at; a reversal says so; an unmapped method",
       {},
       {reversal, first, early},
       full_mapping(),
       {"2 RE-10 - 500 - 1400 - Zahlung RE-10",
        "2 RE-9 - 11900 - 1400 1200 Zahlung RE-9",
        "2 RE-9 - -11900 - 1400 1200 Storno Zahlung RE-9"},
       {"unmapped_payment_method RE-10 card_external"},
       {}},
  };
  for (const auto& c : cases) {
    const auto set = accounting_rows(c.documents, c.payments, c.mapping);
    ASSERT_TRUE(set.has_value()) << c.name;
    EXPECT_EQ(row_lines(*set), c.rows) << c.name;
    EXPECT_EQ(issue_lines(set->report.errors), c.errors) << c.name;
    EXPECT_EQ(issue_lines(set->report.warnings), c.warnings) << c.name;
    // An input counts as a source with or without rows: the unsupported RE-2 gives no row, yet its
    // case has two sources for one row.
    EXPECT_EQ(set->sources.size(), c.documents.size() + c.payments.size()) << c.name;
  }
}

TEST(AccountingRows, RowFieldsAndDescriptions) {
  auto re = document("RE-5", "2025-03-05", {{"19", "19.00", 100, 19}, {"0", "0", 50, 0}});
  re.snapshot.due_date = testing::day("2025-03-19");
  re.snapshot.job_number = "A-7";
  re.snapshot.recipient.vat_id = "DE123";
  // A second line of code 19, behind the line of code 0. The description of the 19 group must pick
  // up both of its lines, joined by a bar, and skip the 0 line between them.
  re.snapshot.lines.push_back({.description = "Haube", .tax_code = "19"});
  // Made after all changes to the invoice, so the cancellation has the extra line as well. Two
  // groups in each document make the four rows, and those of the cancellation start at index 2.
  const auto storno = cancellation_of(re, "ST-5", "2025-03-06");
  const auto set = accounting_rows(std::vector<store::BookedDocument>{re, storno}, {}, full_mapping()).value();
  ASSERT_EQ(set.rows.size(), 4U);
  const CsvRecord& row = set.rows[0];
  EXPECT_EQ(row.description, "Dach 19 | Haube");
  EXPECT_EQ(set.rows[1].description, "Dach 0");
  EXPECT_EQ(row.tax_rate->to_string(), "19.00");
  EXPECT_EQ(row.due_date, re.snapshot.due_date);
  EXPECT_EQ(row.job_number, "A-7");
  EXPECT_EQ(row.customer_vat_id, "DE123");
  EXPECT_EQ(row.source_id, uuid_string(re.id));
  EXPECT_EQ(set.rows[2].corrects_document_number, "RE-5");
  EXPECT_EQ(set.sources[1], (store::SourceRef{store::SourceType::issued_document, uuid_string(storno.id), "ST-5"}));

  // Characters, not bytes, are counted; 500 stay whole, 501 become 499 and the ellipsis.
  struct Cut {
    std::string joined;
    std::string expected;
  };
  const std::string a500 = core::testing::repeated("ä", 500);
  // An ä takes two bytes in UTF-8, so 300 of them are 600 bytes and would be cut if bytes were
  // counted. In the last case 500 letters and an x make 501 characters; 499 of them plus the
  // ellipsis come to 500 again.
  const std::vector<Cut> cuts = {
      {core::testing::repeated("ä", 300), core::testing::repeated("ä", 300)},
      {a500, a500},
      {a500 + "x", core::testing::repeated("ä", 499) + "…"},
  };
  for (const auto& cut : cuts) {
    auto d = document("RE-6", "2025-03-05", {{"19", "19", 1, 0}});
    d.snapshot.lines[0].description = cut.joined;
    EXPECT_EQ(accounting_rows(std::vector<store::BookedDocument>{d}, {}, full_mapping()).value().rows[0].description, cut.expected);
  }
  // A group with no line of its code has an empty description.
  auto lineless = document("RE-7", "2025-03-05", {{"19", "19", 1, 0}});
  // Only the lines go; the tax group stays, and it is the group that yields the row.
  lineless.snapshot.lines.clear();
  EXPECT_EQ(accounting_rows(std::vector<store::BookedDocument>{lineless}, {}, full_mapping()).value().rows[0].description, "");
}

TEST(AccountingRows, GrossBeyondTheRangeStopsTheBuilder) {
  const auto huge = document("RE-1", "2025-03-05", {{"19", "19", std::numeric_limits<Money>::max(), 1}});
  EXPECT_EQ(accounting_rows(std::vector<store::BookedDocument>{huge}, {}, std::nullopt).error().message(),
            "business rule violated: amount_out_of_range");
}

// The expected texts list their keys in an order that is not alphabetical, and the order is part
// of the comparison; hence the ordered JSON type.
std::string totals_text(const store::ReconciliationTotals& totals) { return to_compact_text(OrderedJson(totals)); }

TEST(Reconciliation, SourceTotalsAgainstTheRows) {
  const auto a = document("RE-1", "2025-03-01", {{"19", "19", 10000, 1900}, {"7", "7", 1000, 70}});
  const auto b = document("RE-2", "2025-03-02", {{"19", "19.00", 500, 95}, {"AB", "19", 1, 0}, {"A", "19", 2, 0}});
  const auto storno = cancellation_of(a, "ST-1", "2025-03-03");
  auto v2 = document("RE-3", "2025-03-04", {{"19", "19", 100, 19}});
  v2.snapshot.schema_version = 2;
  const auto paid = payment_of(a, 11970, "2025-03-05");
  auto reversal = payment_of(a, -11970, "2025-03-06");
  reversal.payment.reverses_payment_id = paid.payment.id;

  struct Case {
    const char* name;
    std::vector<store::BookedDocument> documents;
    std::vector<PaymentWithDocument> payments;
    // Left empty, the totals are not compared, as in the cases that are only about the failure.
    std::string totals;
    std::string failure;  // empty: reconciles
    std::function<void(std::vector<CsvRecord>&)> tamper = nullptr;
  };
  // The merge case takes b first, so the shared 19 entry keeps 19.00 from RE-2: net 500 + 10000 =
  // 10500, tax 95 + 1900 = 1995, gross 12495. With 1070, 2 and 1 for the other codes,
  // documents_gross is 13568. The tampering cases change one value in rows that would otherwise
  // match, for example the gross of the 7 group from 1070 to 1071.
  const std::vector<Case> cases = {
      {"empty period", {}, {}, R"({"document_count":0,"payment_count":0,"by_tax_code":[],"documents_gross":0,"payments_total":0})", ""},
      {"19 and 19.00 merge under the first text; codes by bytes: 19, 7, A, AB",
       {b, a},
       {},
       R"({"document_count":2,"payment_count":0,"by_tax_code":[{"tax_code":"19","tax_rate_percent":"19.00","net":10500,"tax":1995,"gross":12495},)"
       R"({"tax_code":"7","tax_rate_percent":"7","net":1000,"tax":70,"gross":1070},)"
       R"({"tax_code":"A","tax_rate_percent":"19","net":2,"tax":0,"gross":2},)"
       R"({"tax_code":"AB","tax_rate_percent":"19","net":1,"tax":0,"gross":1}],"documents_gross":13568,"payments_total":0})",
       ""},
      {"an invoice and its cancellation cancel out but both count; a reversal lowers the sum",
       {a, storno},
       {paid, reversal},
       R"({"document_count":2,"payment_count":2,"by_tax_code":[{"tax_code":"19","tax_rate_percent":"19","net":0,"tax":0,"gross":0},)"
       R"({"tax_code":"7","tax_rate_percent":"7","net":0,"tax":0,"gross":0}],"documents_gross":0,"payments_total":0})",
       ""},
      {"a document without rows still counts in the sources", {v2}, {}, "", "export_reconciliation_failed"},
      {"a document row without its rate", {a}, {}, "", "export_reconciliation_failed",
       [](std::vector<CsvRecord>& rows) { rows[0].tax_rate.reset(); }},
      {"a row's gross off by a cent", {a}, {}, "", "export_reconciliation_failed",
       [](std::vector<CsvRecord>& rows) { rows[1].gross += 1; }},
      {"a payment row off", {a}, {paid}, "", "export_reconciliation_failed",
       [](std::vector<CsvRecord>& rows) { rows.back().gross = 1; }},
  };
  for (const auto& c : cases) {
    // The totals are taken from the documents and payments, the rows from the builder. Tampering
    // touches the rows only, so the two sides can disagree.
    const auto totals = compute_source_totals(c.documents, c.payments).value();
    if (!c.totals.empty()) {
      EXPECT_EQ(totals_text(totals), c.totals) << c.name;
    }
    // No mapping is given, so the rows carry no accounts, and the first three cases still have to
    // reconcile: missing accounts do not count as a difference.
    auto rows = accounting_rows(c.documents, c.payments, std::nullopt).value().rows;
    if (c.tamper) c.tamper(rows);
    const auto reconciled = reconcile_export(totals, rows);
    EXPECT_EQ(reconciled ? std::string() : reconciled.error().message(),
              c.failure.empty() ? "" : "business rule violated: " + c.failure)
        << c.name;
  }
}

TEST(Reconciliation, SumsBeyondTheRangeFail) {
  const Money max = std::numeric_limits<Money>::max();
  std::vector<store::TaxCodeTotals> totals;
  // Net and tax fit one by one, but the gross of max + 1 does not. The failed call must leave no
  // entry behind, which the empty list confirms.
  EXPECT_EQ(add_tax_code_total(totals, "19", Decimal::from_i64(19), max, 1).error().message(),
            "business rule violated: amount_out_of_range");
  EXPECT_TRUE(totals.empty());
  ASSERT_TRUE(add_tax_code_total(totals, "19", Decimal::from_i64(19), max - 1, 0));
  // 19.0 equals 19 as a rate, so this adds to the existing entry, and max - 1 + 2 is one beyond
  // the range. As an entry of its own the amount would fit and no error would come.
  EXPECT_EQ(add_tax_code_total(totals, "19", *Decimal::parse("19.0"), 2, 0).error().message(),
            "business rule violated: amount_out_of_range");

  // Two different codes, so the entry of each stays in range; only the sum over both documents,
  // max - 10 + 20, leaves it.
  const auto a = document("RE-1", "2025-03-01", {{"19", "19", max - 10, 0}});
  const auto b = document("RE-2", "2025-03-02", {{"7", "7", 20, 0}});
  EXPECT_EQ(compute_source_totals(std::vector<store::BookedDocument>{a, b}, {}).error().message(),
            "business rule violated: amount_out_of_range");
}

TEST(Reconciliation, TotalsJsonKeepsRatesAsStrings) {
  const std::string text =
      R"({"document_count":1,"payment_count":0,"by_tax_code":[{"tax_code":"19","tax_rate_percent":"19.00","net":1,"tax":0,"gross":1}],"documents_gross":1,"payments_total":0})";
  EXPECT_EQ(totals_text(from_json_text<store::ReconciliationTotals>(text).value()), text);
  // A rate given as a JSON number is refused, not converted. The 28 characters compared are
  // exactly the quoted beginning; the rest of the message is left open.
  EXPECT_EQ(from_json_text<store::ReconciliationTotals>(
                R"({"document_count":1,"payment_count":0,"by_tax_code":[{"tax_code":"19","tax_rate_percent":19,"net":1,"tax":0,"gross":1}],"documents_gross":1,"payments_total":0})")
                .error()
                .message.substr(0, 28),
            "invalid type: integer `19`, ");
}

}  // namespace
}  // namespace korvanta::core::accounting
