#include "core/invoice/document_view.hpp"

#include <utility>

#include "base/sha256.hpp"
#include "core/payments/payment_reminder.hpp"
#include "core/services/change_record.hpp"
#include "store/queries/issued_documents.hpp"
#include "store/rows/payment_rows.hpp"
#include "store/rows/record_row_json.hpp"

namespace korvanta::core::invoice {

namespace {

// A cancellation settles itself: its (negative) gross counts as paid, nothing is open.
Result<DocumentBalance> listed_balance(const store::DocumentLine& line) {
  const Money gross = line.head.gross;
  if (line.kind == store::DocumentKind::cancellation) return document_balance(gross, gross, false);
  return document_balance(gross, line.balance);
}

// A listed line as the list shows it, its texts moved out of the line.
DocumentListItem list_item(store::ListedDocument& listed, const DocumentBalance& balance) {
  store::DocumentLine& line = listed.line;
  return DocumentListItem{
      .id = line.head.id,
      .kind = line.kind,
      .document_number = std::move(line.head.document_number),
      .issue_date = line.head.issue_date,
      .due_date = line.head.due_date,
      .customer_name = std::move(line.head.recipient_name),
      .job_number = std::move(line.job_number),
      .balance = balance,
      .reminder_level = payments::highest_reminder_level(listed.reminder_levels),
  };
}

// The stored text is judged as it lies, not as the snapshot writer would write it again: one
// extra blank is a change to the document.
Result<bool> snapshot_intact(store::Connection connection, const Identifier& organization_id,
                             const Identifier& document_id) {
  auto stored = TRY(store::find_stored_snapshot(connection, organization_id, document_id));
  if (!stored) return std::unexpected(CoreError::storage("issued_document row vanished"));
  auto snapshot = from_json_text<store::DocumentSnapshot>(stored->text);
  if (!snapshot) return std::unexpected(serialization_error(snapshot.error()));
  if (sha256_hex(stored->text) != stored->sha256) return false;
  return snapshot->totals.gross == stored->gross_total;
}

}  // namespace

Result<DocumentBalance> stored_document_balance(store::Connection connection, const Identifier& organization_id,
                                                const store::IssuedDocument& document) {
  return document_balance(document.snapshot.totals.gross,
                          TRY(store::find_balance_inputs(connection, organization_id, document.id)));
}

Result<std::vector<DocumentListItem>> list_documents(store::Connection connection, const Identifier& organization_id,
                                                     Date from, Date to) {
  auto documents = TRY(store::list_documents_with_balances(connection, organization_id, from, to));
  std::vector<DocumentListItem> items;
  items.reserve(documents.size());
  for (auto it = documents.rbegin(); it != documents.rend(); ++it) {
    const DocumentBalance balance = TRY(listed_balance(it->line));
    items.push_back(list_item(*it, balance));
  }
  return items;
}

Result<std::optional<DocumentDetail>> get_document(store::Connection connection, const Identifier& organization_id,
                                                   const Identifier& document_id) {
  auto found = TRY(store::find_record<store::IssuedDocument>(connection, organization_id, document_id));
  if (!found) return std::nullopt;
  DocumentDetail detail;
  detail.document = std::move(*found);
  if (detail.document.kind == store::DocumentKind::invoice) {
    detail.balance = TRY(stored_document_balance(connection, organization_id, detail.document));
  }
  detail.payments = TRY(store::list_payments_of_document(connection, organization_id, document_id));
  detail.cancelled_by = TRY(store::find_cancellation_of(connection, organization_id, document_id));
  detail.integrity_ok = TRY(snapshot_intact(connection, organization_id, document_id));
  return detail;
}

namespace {

// A line's text, its members in the list's order.
void append_document_line(std::string& out, const DocumentListItem& item) {
  out.push_back('{');
  append_json_member(out, "id", item.id);
  append_json_member(out, "kind", std::string(store::document_kind_key(item.kind)));
  append_json_member(out, "document_number", item.document_number);
  append_json_member(out, "issue_date", item.issue_date);
  append_json_member(out, "due_date", item.due_date);
  append_json_member(out, "customer_name", item.customer_name);
  append_json_member(out, "job_number", item.job_number);
  out += R"(,"balance":{)";
  append_json_member(out, "gross", item.balance.gross);
  append_json_member(out, "paid", item.balance.paid);
  append_json_member(out, "outstanding", item.balance.outstanding);
  append_json_member(out, "state", std::string(payment_state_key(item.balance.state)));
  out.push_back('}');
  append_json_member(out, "reminder_level", item.reminder_level);
  out.push_back('}');
}

LastListSize document_list_sizes;

}  // namespace

// Written straight into the text, as the other long lists are: the same bytes as a value built
// per line, without building ten thousand of them.
std::string document_list_text(const std::vector<DocumentListItem>& items) {
  constexpr std::size_t kLineRoom = 320;  // a line's keys, id, dates, amounts and state, with room
  std::size_t room = 2;
  for (const DocumentListItem& item : items) {
    room += kLineRoom + item.document_number.size() + item.customer_name.size() +
            (item.job_number ? item.job_number->size() : 0);
  }
  std::string out;
  out.reserve(room);
  out.push_back('[');
  for (const DocumentListItem& item : items) {
    if (out.size() > 1) out.push_back(',');
    append_document_line(out, item);
  }
  out.push_back(']');
  return out;
}

// The lines come newest first, as the answer lists them, each written as it is read. A balance that
// cannot be made fails the list as list_documents fails it: the failure of the latest such line,
// unless a row cannot be read at all, which fails it first.
Result<std::string> document_list_answer(store::Connection connection, const Identifier& organization_id, Date from,
                                         Date to, AnswerPieces* pieces) {
  ListText text(pieces, document_list_sizes);
  std::optional<CoreError> failed;
  TRY(store::for_each_listed_document(connection, organization_id, from, to, store::DocumentOrder::newest_first,
                                      [&](store::ListedDocument&& listed) {
                                        if (failed) return;
                                        auto balance = listed_balance(listed.line);
                                        if (!balance) {
                                          failed = std::move(balance).error();
                                          return;
                                        }
                                        append_document_line(text.next_item(), list_item(listed, *balance));
                                      }));
  if (failed) return std::unexpected(std::move(*failed));
  return std::move(text).finish();
}

std::string document_detail_text(const DocumentDetail& detail) { return to_compact_text(OrderedJson(detail)); }

}  // namespace korvanta::core::invoice
