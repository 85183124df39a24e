// The issued documents as the dashboard and the period statistics read them: what they print
// (recipient, dates, totals) and what their balances are made of, for every document of a span of
// issue dates in one statement. Ten thousand snapshots parsed would cost more than either screen
// may take, so everything is read from the columns issuing copies out of the snapshot.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "base/date.hpp"
#include "base/error.hpp"
#include "base/identifier.hpp"
#include "base/money.hpp"
#include "core/invoice/balance.hpp"
#include "core/invoice/issued_document.hpp"
#include "store/records/customer.hpp"
#include "store/rows/connection.hpp"

namespace korvanta::core {

struct DocumentFigures {
  Identifier id;
  invoice::DocumentKind kind = invoice::DocumentKind::invoice;
  std::string document_number;
  std::string recipient_name;  // as printed
  Date issue_date;
  std::optional<Date> due_date;
  Identifier customer_id;
  Money net = 0;
  Money gross = 0;
  Money paid = 0;          // the sum of the payments, reversals negative
  bool cancelled = false;  // a cancellation names the document
  // The customer's kind as it is now; none when the customer record is gone.
  std::optional<store::CustomerKind> customer_kind;
  // The damage type of the document's job as it is now; none without a job or its damage type.
  std::optional<std::string> damage_type;
};

// Issued from `from` to `to`, both included, by issue date, then document number.
Result<std::vector<DocumentFigures>> list_document_figures(store::Connection connection,
                                                           const Identifier& organization_id, Date from, Date to);

// The balance of an invoice by the one rule of invoice::document_balance.
Result<invoice::DocumentBalance> figures_balance(const DocumentFigures& document);

}  // namespace korvanta::core
