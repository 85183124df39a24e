// The issued documents as the document list and the document view show them. Both are reads of
// the store under the command's hold of it; neither writes or caches anything.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "base/date.hpp"
#include "base/error.hpp"
#include "base/identifier.hpp"
#include "base/list_text.hpp"
#include "core/invoice/balance.hpp"
#include "core/invoice/issued_document.hpp"
#include "core/payments/reminder_data.hpp"
#include "store/records/field_table.hpp"
#include "store/records/payment.hpp"
#include "store/rows/connection.hpp"

namespace korvanta::core::invoice {

// One line of the list. Name and job number are those frozen in the snapshot.
struct DocumentListItem {
  Identifier id{};
  store::DocumentKind kind = store::DocumentKind::invoice;
  std::string document_number{};
  Date issue_date{};
  std::optional<Date> due_date{};
  std::string customer_name{};
  std::optional<std::string> job_number{};
  DocumentBalance balance{};
  // The highest dunning level reached; none until a reminder has been issued.
  std::optional<store::ReminderLevel> reminder_level{};
};

struct DocumentDetail {
  store::IssuedDocument document{};
  // Null for a cancellation.
  std::optional<DocumentBalance> balance{};
  std::vector<store::Payment> payments{};
  std::optional<Identifier> cancelled_by{};
  // The stored snapshot text itself still hashes to the stored hash, and its gross total is the
  // row's; the `document` above shows the snapshot rewritten, so it cannot tell.
  bool integrity_ok = false;
};

// The balance of a stored invoice: its gross total, its payments, whether it is cancelled.
Result<DocumentBalance> stored_document_balance(store::Connection connection, const Identifier& organization_id,
                                                const store::IssuedDocument& document);

// Issued from `from` to `to`, both included; the latest issue date first, and within one day the
// higher number (as text) first. `from` after `to` lists nothing.
Result<std::vector<DocumentListItem>> list_documents(store::Connection connection, const Identifier& organization_id,
                                                     Date from, Date to);

// None when the organization has no such document.
Result<std::optional<DocumentDetail>> get_document(store::Connection connection, const Identifier& organization_id,
                                                   const Identifier& document_id);

std::string document_list_text(const std::vector<DocumentListItem>& items);
// The same list as the answer's text, each line written as it is read: the bytes document_list_text
// gives for list_documents, and its failure (handed to `pieces` as it grows, when given).
Result<std::string> document_list_answer(store::Connection connection, const Identifier& organization_id, Date from,
                                         Date to, AnswerPieces* pieces = nullptr);
std::string document_detail_text(const DocumentDetail& detail);

}  // namespace korvanta::core::invoice

namespace korvanta::store {

template <>
struct RecordFields<core::invoice::DocumentDetail> {
  using V = core::invoice::DocumentDetail;
  static constexpr std::string_view name = "DocumentDetail";
  static constexpr std::tuple fields{member_field<&V::document>("document"), member_field<&V::balance>("balance"),
                                     member_field<&V::payments>("payments"),
                                     member_field<&V::cancelled_by>("cancelled_by"),
                                     member_field<&V::integrity_ok>("integrity_ok")};
};

}  // namespace korvanta::store
