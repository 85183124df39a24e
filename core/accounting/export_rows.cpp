/*
 * Turns unordered documents and payments into flat booking rows by appending to one shared
 * AccountingRowSet. accounting_rows sorts positions instead of the inputs, then runs
 * add_document_rows over the documents and add_payment_row over the payments. Both make one
 * SourceRef, copy it into the issues they report and move it into the sources last. An account
 * lookup that misses leaves the cell empty and adds an error, while an overflowing gross sum ends
 * the run.
 */
#include "core/accounting/export_rows.hpp"

#include <algorithm>
#include <numeric>

#include "base/decimal_json.hpp"
#include "base/utf8.hpp"
#include "core/text_rules.hpp"

namespace korvanta::core::accounting {

namespace {

constexpr std::size_t max_description_chars = 500;
constexpr std::string_view description_separator = " | ";
constexpr std::string_view ellipsis = "…";

// Joins the descriptions of the lines with this tax code and limits the result to 500 characters.
// A text of 501 characters keeps its first 499 and gets the ellipsis, which makes 500 again; one
// of exactly 500 stays whole.
std::string joined_description(const store::DocumentSnapshot& snapshot, std::string_view tax_code) {
  std::string text;
  // A flag instead of a test for empty text: after an empty first description the separator is
  // still due, so "" and "B" give " | B".
  bool first = true;
  for (const auto& line : snapshot.lines) {
    if (line.tax_code != tax_code) continue;
    if (!first) text += description_separator;
    text += line.description;
    first = false;
  }
  if (char_count(text) <= max_description_chars) return text;
  std::string cut(first_characters(text, max_description_chars - 1));
  cut += ellipsis;
  return cut;
}

store::SourceRef document_source(const store::BookedDocument& document) {
  return {store::SourceType::issued_document, uuid_string(document.id), document.document_number};
}

// Any kind but invoice is booked as a cancellation, so a further DocumentKind would need its own
// case here.
CsvRecordType record_type_of(store::DocumentKind kind) {
  return kind == store::DocumentKind::invoice ? CsvRecordType::invoice : CsvRecordType::cancellation;
}

// What a document row and a payment row both take from the document; `customer_id` is the text of
// the recipient's id, made once for all rows of the document.
CsvRecord document_fields(const store::BookedDocument& document, const std::string& customer_id) {
  const auto& snapshot = document.snapshot;
  CsvRecord row;
  row.document_number = document.document_number;
  row.document_date = snapshot.issue_date;
  row.customer_id = customer_id;
  row.customer_name = snapshot.recipient.name;
  row.customer_vat_id = snapshot.recipient.vat_id;
  row.job_number = snapshot.job_number;
  row.currency = snapshot.currency;
  return row;
}

std::optional<std::string> account_of(const std::map<std::string, std::string>& accounts, const std::string& key) {
  auto found = accounts.find(key);
  if (found == accounts.end()) return std::nullopt;
  return found->second;
}

// The document's rows, then the document itself as a source.
Result<void> add_document_rows(AccountingRowSet& set, const store::BookedDocument& document,
                               const std::optional<store::AccountMapping>& mapping) {
  store::SourceRef source = document_source(document);
  const auto& snapshot = document.snapshot;
  // A snapshot of another schema version is not interpreted: it adds one error, and the document
  // still counts as a source.
  if (snapshot.schema_version != store::kSnapshotSchemaVersion) {
    push_export_issue(set.report, "unsupported_snapshot_version", source, std::nullopt);
    set.sources.push_back(std::move(source));
    return {};
  }
  const std::string customer_id = uuid_string(snapshot.recipient.customer_id);
  for (const auto& group : snapshot.tax_groups) {
    CsvRecord row = document_fields(document, customer_id);
    if (mapping) {
      row.revenue_account = account_of(mapping->revenue_account_by_tax_code, group.code);
      // One error per tax group, so a code missing from the mapping is reported again for each
      // document that uses it. The row is kept with an empty revenue account.
      if (!row.revenue_account) push_export_issue(set.report, "unmapped_tax_code", source, group.code);
      row.receivables_account = mapping->receivables_account;
    }
    row.description = joined_description(snapshot, group.code);
    // An overflow returns here and accounting_rows passes the error on, so the rows gathered so
    // far are not answered. Otherwise net 10000 and tax 1900 give gross 11900.
    row.gross = TRY(add_amounts(group.net, group.tax));
    row.record_type = record_type_of(document.kind);
    row.service_date = snapshot.service_date;
    row.due_date = snapshot.due_date;
    row.tax_code = group.code;
    row.tax_rate = group.rate_percent;
    row.net = group.net;
    row.tax = group.tax;
    if (snapshot.corrects) row.corrects_document_number = snapshot.corrects->document_number;
    row.source_id = source.source_id;
    set.rows.push_back(std::move(row));
  }
  set.sources.push_back(std::move(source));
  return {};
}

// Books a payment under its document: number, document date, customer and currency come from the
// document, the day of the payment goes into payment_date. entry.document must be set, since it is
// dereferenced at once. Net, tax and tax code stay absent.
void add_payment_row(AccountingRowSet& set, const PaymentWithDocument& entry,
                     const std::optional<store::AccountMapping>& mapping) {
  const store::Payment& payment = entry.payment;
  const std::string method(store::key_of(payment.method));
  const store::BookedDocument& document = *entry.document;
  store::SourceRef source{store::SourceType::payment, uuid_string(payment.id), document.document_number};
  CsvRecord row = document_fields(document, uuid_string(document.snapshot.recipient.customer_id));
  row.record_type = CsvRecordType::payment;
  if (mapping) {
    row.receivables_account = mapping->receivables_account;
    row.payment_account = account_of(mapping->payment_account_by_method, method);
    if (!row.payment_account) push_export_issue(set.report, "unmapped_payment_method", source, method);
  }
  row.description = (payment.reverses_payment_id ? "Storno Zahlung " : "Zahlung ") + document.document_number;
  row.gross = payment.amount;
  row.payment_date = payment.received_on;
  row.payment_method = method;
  row.payment_reference = payment.reference;
  row.source_id = source.source_id;
  set.rows.push_back(std::move(row));
  set.sources.push_back(std::move(source));
}

// The positions of `items` in the order `less` gives.
template <class T, class Less>
std::vector<std::size_t> sorted_positions(std::span<const T> items, Less&& less) {
  std::vector<std::size_t> order(items.size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  // Stable, so items that compare equal keep their input order; only the indices move, the items
  // stay where they are.
  std::ranges::stable_sort(order, [&](std::size_t a, std::size_t b) { return less(items[a], items[b]); });
  return order;
}

}  // namespace

FieldErrors validate_export_period(const store::ExportRequest& request) {
  // Equal dates pass: a period of one day is valid.
  if (request.period_to < request.period_from) return {{"period_to", "before_period_from"}};
  return {};
}

// Adds an error, and a single one is enough for accounting_export_csv to refuse with
// "export_has_errors".
void push_export_issue(store::ValidationReport& report, std::string_view code, std::optional<store::SourceRef> source,
                       std::optional<std::string> detail) {
  report.errors.push_back({std::string(code), std::move(source), std::move(detail)});
}

// Adds a warning, which accounting_export_csv does not test, so a missing mapping alone does not
// stop an export.
void push_missing_mapping_issue(store::ValidationReport& report, std::string_view code, std::optional<store::SourceRef> source,
                                std::optional<std::string> detail) {
  report.warnings.push_back({std::string(code), std::move(source), std::move(detail)});
}

Result<AccountingRowSet> accounting_rows(std::span<const store::BookedDocument> documents,
                                         std::span<const PaymentWithDocument> payments,
                                         const std::optional<store::AccountMapping>& mapping) {
  AccountingRowSet set;
  std::size_t groups = 0;
  // An upper bound: documents with an unsupported snapshot are counted too but add no rows.
  for (const auto& document : documents) groups += document.snapshot.tax_groups.size();
  set.rows.reserve(groups + payments.size());
  set.sources.reserve(documents.size() + payments.size());
  if (!mapping) push_missing_mapping_issue(set.report, "no_account_mapping", std::nullopt, std::nullopt);

  // std::string orders by unsigned bytes, so "RE-10" comes before "RE-9".
  const auto document_order = sorted_positions(documents, [](const store::BookedDocument& a, const store::BookedDocument& b) {
    if (a.snapshot.issue_date != b.snapshot.issue_date) return a.snapshot.issue_date < b.snapshot.issue_date;
    return a.document_number < b.document_number;
  });
  for (std::size_t i : document_order) TRY(add_document_rows(set, documents[i], mapping));

  const auto payment_order =
      sorted_positions(payments, [](const PaymentWithDocument& a, const PaymentWithDocument& b) {
        const auto& x = a.payment;
        const auto& y = b.payment;
        if (x.received_on != y.received_on) return x.received_on < y.received_on;
        if (x.recorded_at != y.recorded_at) return x.recorded_at < y.recorded_at;
        // The id settles ties, so payments with distinct ids get the same order however they
        // arrive.
        return x.id < y.id;
      });
  for (std::size_t i : payment_order) add_payment_row(set, payments[i], mapping);
  return set;
}

}  // namespace korvanta::core::accounting
