// Issued documents and payments as the accounting export reads them, made small for the tests:
// a document of tax groups (code, rate, net, tax) with one line per group, and a payment of it.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string_view>
#include <string>
#include <vector>

#include "base/date.hpp"
#include "base/decimal.hpp"
#include "base/identifier.hpp"
#include "base/timestamp.hpp"
#include "base/sha256.hpp"
#include "core/accounting/export_rows.hpp"
#include "store/sqlite.hpp"
#include "store/workspace.hpp"

namespace korvanta::core::accounting::testing {

// The rate is text so that a test can write 19 and 19.00, equal in value but different in scale,
// and check which one comes out.
struct Group {
  std::string code;
  std::string rate;
  Money net = 0;
  Money tax = 0;
};

inline Date day(std::string_view text) { return parse_date(text).value(); }

// The number and the kind stand both on the document and in its snapshot and have to agree, so
// both are set here. The service date equals the issue date. Each group also gets one line of the
// same code and net, the source of descriptions such as Dach 19.
inline store::IssuedDocument document(std::string number, std::string_view issue_date, std::initializer_list<Group> groups,
                               store::DocumentKind kind = store::DocumentKind::invoice) {
  store::IssuedDocument d;
  d.id = new_id();
  d.kind = kind;
  // Copies the number; the move into the snapshot has to come after it, or this would read a
  // moved-from string.
  d.document_number = number;
  auto& s = d.snapshot;
  s.kind = kind;
  s.document_number = std::move(number);
  s.issue_date = day(issue_date);
  s.service_date = day(issue_date);
  s.recipient.customer_id = Identifier{{0x01, 0x90}};
  s.recipient.name = "Autohaus Berg";
  for (const auto& g : groups) {
    store::TaxGroup group;
    group.code = g.code;
    group.rate_percent = Decimal::parse(g.rate).value();
    group.net = g.net;
    group.tax = g.tax;
    s.tax_groups.push_back(group);
    store::CalculatedLine line;
    line.description = "Dach " + g.code;
    line.tax_code = g.code;
    line.net = g.net;
    s.lines.push_back(line);
    s.totals.net += g.net;
    s.totals.tax += g.tax;
  }
  s.totals.gross = s.totals.net + s.totals.tax;
  return d;
}

// Starts from a copy, so whatever a test changed in the invoice before the call, such as a job
// number or an extra line, is in the cancellation too. Groups, lines and totals are negated
// together to keep the snapshot consistent: 10000 and 1900 become -10000 and -1900, while the rate
// stays.
inline store::IssuedDocument cancellation_of(const store::IssuedDocument& invoice_document, std::string number,
                                      std::string_view issue_date) {
  store::IssuedDocument d = invoice_document;
  d.id = new_id();
  d.kind = store::DocumentKind::cancellation;
  d.document_number = number;
  auto& s = d.snapshot;
  s.kind = store::DocumentKind::cancellation;
  s.document_number = std::move(number);
  s.issue_date = day(issue_date);
  for (auto& g : s.tax_groups) {
    g.net = -g.net;
    g.tax = -g.tax;
  }
  for (auto& l : s.lines) l.net = -l.net;
  s.totals = {-s.totals.net, -s.totals.tax, -s.totals.gross};
  // Reads the invoice and not the copy, whose id, number and date are already those of the
  // cancellation.
  s.corrects = store::CorrectedDocument{invoice_document.id, invoice_document.document_number,
                                        invoice_document.snapshot.issue_date};
  return d;
}

// For a reversal the caller passes a negative amount and then sets reverses_payment_id itself.
// recorded_millis is there to order payments received on the same day.
inline PaymentWithDocument payment_of(const store::IssuedDocument& paid, Money amount, std::string_view received_on,
                                      std::string method = "bank_transfer", std::int64_t recorded_millis = 0) {
  PaymentWithDocument p;
  p.payment.id = new_id();
  p.payment.document_id = paid.id;
  p.payment.amount = amount;
  p.payment.method = store::from_key<store::PaymentMethod>(method).value();
  p.payment.received_on = day(received_on);
  p.payment.recorded_at = Timestamp::from_millis(recorded_millis);
  p.document = std::make_shared<const store::BookedDocument>(paid);
  return p;
}

// Rows written straight into the tables, as issuing and recording payments would leave them.

template <class T>
T seeded(Result<T> result) {
  // Throws rather than asserts: the gtest ASSERT macros need a function that returns void, and the
  // helpers below return ids and documents. The exception ends the test at the first statement
  // that fails.
  if (!result) throw std::runtime_error(result.error().message());
  // Decided at compile time, because a Result<void> has no value to move out.
  if constexpr (!std::is_void_v<T>) return std::move(*result);
}

inline Identifier insert_customer(store::Database& db, const store::OperationContext& context) {
  const Identifier id = new_id();
  auto stmt = seeded(db.prepare(
      "INSERT INTO customer (id, organization_id, kind, company_name, country_code, version, created_at, updated_at, "
      "created_by, updated_by) VALUES (?1, ?2, 'business', 'Autohaus Berg', 'DE', 1, ?3, ?3, ?4, ?4)"));
  seeded(stmt.bind(1, uuid_string(id)));
  seeded(stmt.bind(2, uuid_string(context.organization_id)));
  seeded(stmt.bind(3, fmt_timestamp(context.at)));
  seeded(stmt.bind(4, uuid_string(context.actor_id)));
  seeded(stmt.run());
  return id;
}

// The document as the customer's, its snapshot stored as its canonical text.
inline store::IssuedDocument insert_issued_document(store::Database& db, const store::OperationContext& context,
                                             const Identifier& customer, store::IssuedDocument d,
                                             std::optional<Identifier> corrects = std::nullopt,
                                             std::optional<Identifier> job = std::nullopt) {
  // Must happen before the snapshot is serialised, so that the stored text and its hash name the
  // same customer as the customer_id column.
  d.snapshot.recipient.customer_id = customer;
  const std::string snapshot = invoice::serialize_document_snapshot(d.snapshot);
  const auto& totals = d.snapshot.totals;
  // ?5 fills both dates, so the service_date column gets the issue date whatever the snapshot
  // says; document() sets the two alike.
  auto stmt = seeded(db.prepare(
      "INSERT INTO issued_document (id, organization_id, kind, document_number, issue_date, service_date, "
      "customer_id, corrects_document_id, currency, net_total, tax_total, gross_total, snapshot, snapshot_sha256, "
      "config_version, issued_at, issued_by, device_id, job_id, recipient_name) VALUES (?1, ?2, ?3, ?4, ?5, ?5, "
      "?6, ?7, 'EUR', ?8, ?9, ?10, ?11, ?12, 1, ?13, ?14, ?15, ?16, ?17)"));
  seeded(stmt.bind(1, uuid_string(d.id)));
  seeded(stmt.bind(2, uuid_string(context.organization_id)));
  seeded(stmt.bind(3, store::document_kind_key(d.kind)));
  seeded(stmt.bind(4, d.document_number));
  seeded(stmt.bind(5, fmt_date(d.snapshot.issue_date)));
  seeded(stmt.bind(6, uuid_string(customer)));
  // Comes from the parameter, not from snapshot.corrects: for a cancellation the id of its invoice
  // has to be passed in as well.
  seeded(stmt.bind(7, corrects ? std::optional(uuid_string(*corrects)) : std::nullopt));
  seeded(stmt.bind(8, totals.net));
  seeded(stmt.bind(9, totals.tax));
  seeded(stmt.bind(10, totals.gross));
  seeded(stmt.bind(11, snapshot));
  // The hash covers exactly the string bound as the snapshot.
  seeded(stmt.bind(12, sha256_hex(snapshot)));
  seeded(stmt.bind(13, fmt_timestamp(context.at)));
  seeded(stmt.bind(14, uuid_string(context.actor_id)));
  seeded(stmt.bind(15, uuid_string(context.device_id)));
  seeded(stmt.bind(16, job ? std::optional(uuid_string(*job)) : std::nullopt));
  seeded(stmt.bind(17, d.snapshot.recipient.name));
  seeded(stmt.run());
  // Handed back with the customer id filled in, as stored; the parameter is a copy, so the
  // caller's own object still has the old one.
  return d;
}

// Takes only the id from the document. Method and date are bound as given, without being parsed,
// and the method defaults to cash where payment_of defaults to bank_transfer.
inline Identifier insert_payment(store::Database& db, const store::OperationContext& context, const store::IssuedDocument& d,
                                 Money amount, std::string_view received_on, std::string_view method = "cash") {
  const Identifier id = new_id();
  auto stmt = seeded(db.prepare(
      "INSERT INTO payment (id, organization_id, document_id, amount, method, received_on, recorded_at, "
      "recorded_by, device_id) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9)"));
  seeded(stmt.bind(1, uuid_string(id)));
  seeded(stmt.bind(2, uuid_string(context.organization_id)));
  seeded(stmt.bind(3, uuid_string(d.id)));
  seeded(stmt.bind(4, amount));
  seeded(stmt.bind(5, method));
  seeded(stmt.bind(6, received_on));
  seeded(stmt.bind(7, fmt_timestamp(context.at)));
  seeded(stmt.bind(8, uuid_string(context.actor_id)));
  seeded(stmt.bind(9, uuid_string(context.device_id)));
  seeded(stmt.run());
  return id;
}

}  // namespace korvanta::core::accounting::testing
