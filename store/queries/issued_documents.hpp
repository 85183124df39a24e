// The reads and the insert of `issued_document` beyond the lookup of a record by its id, and what
// every balance of a document is made of. A document is written once: the table refuses every
// update and delete.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/date.hpp"
#include "base/error.hpp"
#include "base/identifier.hpp"
#include "base/money.hpp"
#include "store/column.hpp"
#include "store/records/customer.hpp"
#include "store/records/document_kind.hpp"
#include "store/records/enum_keys.hpp"
#include "store/records/issued_document.hpp"
#include "store/records/payment_reminder.hpp"
#include "store/rows/connection.hpp"
#include "store/rows/record_query.hpp"
#include "store/rows/record_row.hpp"
#include "store/transaction.hpp"

namespace korvanta::store {

// A document's balance is made of its gross total and these two: the sum of its payments
// (reversals count negative, 0 without any) and whether a cancellation names it.
struct BalanceInputs {
  Money paid = 0;
  bool cancelled = false;
  friend bool operator==(const BalanceInputs&, const BalanceInputs&) = default;
};

// The two inputs as subqueries of a statement over `issued_document AS d`, the organization bound
// as ?1, selected as "paid" and "cancelled" and read with balance_inputs_from_row. Every read of a
// balance takes them from here. Both ride indexes by document; the sum reads no table row.
inline constexpr std::string_view kDocumentPaidSql =
    "(SELECT COALESCE(SUM(p.amount), 0) FROM payment AS p WHERE p.document_id = d.id AND p.organization_id = ?1)";
inline constexpr std::string_view kDocumentCancelledSql =
    "EXISTS (SELECT 1 FROM issued_document AS c WHERE c.corrects_document_id = d.id AND c.organization_id = ?1)";

ColumnResult<BalanceInputs> balance_inputs_from_row(const Row& row);

// The inputs of one document of the organization; NotFound "issued_document" without it. SQLite
// refuses a sum beyond the signed 64-bit range ("integer overflow"), so it never wraps.
Result<BalanceInputs> find_balance_inputs(Connection connection, const Identifier& organization_id,
                                          const Identifier& document_id);

// The cancellation that corrects the document, if any.
Result<std::optional<Identifier>> find_cancellation_of(Connection connection, const Identifier& organization_id,
                                                       const Identifier& document_id);

// The job's invoices that no cancellation corrects, paid or not, by issue date, then number.
Result<std::vector<Identifier>> list_open_invoices_of_job(Connection connection, const Identifier& organization_id,
                                                          const Identifier& job_id);

// Whether the organization already holds a document of this number (either kind).
Result<bool> document_number_exists(Connection connection, const Identifier& organization_id,
                                    std::string_view document_number);

// The stored snapshot text exactly as written, its hash and the gross total column; none without
// such a row.
struct StoredSnapshot {
  std::string text;
  std::string sha256;
  Money gross_total = 0;
};
Result<std::optional<StoredSnapshot>> find_stored_snapshot(Connection connection, const Identifier& organization_id,
                                                           const Identifier& document_id);

// What the table keeps beside the record's own columns: copies of snapshot values for its
// constraints and for the lists that must not parse ten thousand snapshots. Issuing takes them
// from the snapshot it stores; nothing reads them back into a record.
struct SnapshotCopies {
  Date issue_date{};
  Date service_date{};
  std::optional<Date> due_date;
  std::string currency;
  Money net_total = 0;
  Money tax_total = 0;
  Money gross_total = 0;
  std::uint64_t config_version = 0;  // beyond the signed range: Storage "version overflow"
  std::string recipient_name;
};

// The document's row with the copies; the changed-row count is not examined.
Result<void> insert_issued_document_row(Transaction& tx, const IssuedDocument& document, const SnapshotCopies& copies);

// How many documents were issued in the period; the whole documents of a period, each with its
// snapshot, are read into a list made that large at once.
Result<std::size_t> count_documents_in_period(Connection connection, const Identifier& organization_id, Date from,
                                              Date to);

// What the export books of the documents of a period: from the first to the last issue date, both
// included; by issue date, then number (as text).
Result<std::vector<BookedDocument>> list_booked_documents_in_period(Connection connection,
                                                                    const Identifier& organization_id, Date from,
                                                                    Date to);

// What the export books of one document of the organization; NotFound "issued_document" without it.
Result<BookedDocument> find_booked_document(Connection connection, const Identifier& organization_id,
                                            const Identifier& document_id);

// What every list of documents shows of one, from the columns issuing copied out of its snapshot.
struct DocumentHead {
  Identifier id;
  std::string document_number;
  std::string recipient_name;  // as printed
  Date issue_date;
  std::optional<Date> due_date;
  Money gross = 0;
};

// A document as the period's statistics count it; the snapshot text is not read.
struct DocumentFigures {
  DocumentHead head;
  DocumentKind kind = DocumentKind::invoice;
  Identifier customer_id;
  Money net = 0;
  BalanceInputs balance;
  // The customer's kind as it is now; none when the customer record is gone.
  std::optional<CustomerKind> customer_kind;
  // The damage type of the document's job as it is now; none without a job or its damage type.
  std::optional<std::string> damage_type;
};

// A document as the document list shows it: the head and the kind from the columns beside the
// snapshot, the job number from the snapshot itself (the one member the list takes from it, so
// that ten thousand snapshots are never read whole), with what its balance is made of.
struct DocumentLine {
  DocumentHead head;
  DocumentKind kind = DocumentKind::invoice;
  std::optional<std::string> job_number;
  BalanceInputs balance;
};

struct ListedDocument {
  DocumentLine line;
  std::vector<ReminderLevel> reminder_levels{};  // in no order
};

// Which end of the period a list of lines starts at. Numbers are unique in an organization, so the
// one order is the other backwards.
enum class DocumentOrder : std::uint8_t { oldest_first, newest_first };

// The statement of the list below: ?1 organization, ?2 and ?3 the first and the last issue date.
const std::string& document_lines_statement(DocumentOrder order = DocumentOrder::oldest_first);

// Issued from `from` to `to`, both included, by issue date, then number.
Result<std::vector<ListedDocument>> list_documents_with_balances(Connection connection,
                                                                 const Identifier& organization_id, Date from, Date to);
// The same in `order`, each handed to `take` as it is read.
Result<void> for_each_listed_document(Connection connection, const Identifier& organization_id, Date from, Date to,
                                      DocumentOrder order, const RecordSink<ListedDocument>& take);

// Issued from `from` to `to`, both included, by issue date, then number.
Result<std::vector<DocumentFigures>> list_document_figures(Connection connection, const Identifier& organization_id,
                                                           Date from, Date to);

// An invoice no cancellation names, as the start screen looks for money still open on it.
struct InvoiceFigures {
  DocumentHead head;
  Money paid = 0;
};

// Whether an invoice of its gross total and payment sum is wanted: the caller's rule, asked before
// the rest of its row is read.
using InvoiceWanted = std::function<Result<bool>(Money gross, Money paid)>;

// Every invoice of the organization that no cancellation names (those `wanted` takes, when given),
// by issue date, then number.
Result<std::vector<InvoiceFigures>> list_uncancelled_invoices(Connection connection, const Identifier& organization_id,
                                                              const InvoiceWanted& wanted = nullptr);

}  // namespace korvanta::store
