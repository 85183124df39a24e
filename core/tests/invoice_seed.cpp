/*
 * Puts customers, jobs and issued documents into a test store and hands back their identifiers. An
 * invoice and its cancellation take the same path: a snapshot is built from the seed, the
 * organization's customer is found or made and set in it, and one shared insert writes the row
 * from that snapshot. The customer lookup and the inserts each run in a transaction of their own,
 * so a seeded document is the result of several transactions, not one.
 */
#include "core/tests/invoice_seed.hpp"

#include <fmt/format.h>

#include <stdexcept>

#include "base/sha256.hpp"
#include "core/tests/ok.hpp"
#include "store/transaction.hpp"
#include "store/records/customer.hpp"
#include "store/column.hpp"
#include "store/rows/record_row.hpp"

namespace korvanta::core::testing {

namespace {

// The plain columns and the snapshot text are both filled from the one snapshot, so a query on the
// columns and a reader of the text see the same document. The snapshot must be complete on entry,
// customer id included.
Identifier insert_document(store::Store& store, const store::OperationContext& context,
                           const store::DocumentSnapshot& snapshot, const std::optional<Identifier>& job_id,
                           const std::optional<Identifier>& corrects) {
  const Identifier id = new_id();
  const std::string text = invoice::serialize_document_snapshot(snapshot);
  const auto optional_id = [](const std::optional<Identifier>& v) -> std::optional<std::string> {
    if (!v) return std::nullopt;
    return uuid_string(*v);
  };
  ok(store::write_transaction(store, [&](store::Transaction& tx) -> Result<void> {
    // There are 22 columns but 19 placeholders, because draft_id, currency and config_version are
    // literals. From draft_id on, the placeholder number trails the column position:
    // corrects_document_id is the eleventh column and takes ?10, net_total is the thirteenth and
    // takes ?11. The literal 1 for config_version has to agree with the value seed_snapshot sets.
    auto stmt = TRY(tx.prepare(
        "INSERT INTO issued_document (id, organization_id, kind, document_number, issue_date, service_date, due_date, "
        "customer_id, job_id, draft_id, corrects_document_id, currency, net_total, tax_total, gross_total, snapshot, "
        "snapshot_sha256, config_version, issued_at, issued_by, device_id, recipient_name) VALUES (?1, ?2, ?3, ?4, ?5, "
        "?6, ?7, ?8, ?9, NULL, ?10, 'EUR', ?11, ?12, ?13, ?14, ?15, 1, ?16, ?17, ?18, ?19)"));
    TRY(stmt.bind(1, uuid_string(id)));
    TRY(stmt.bind(2, uuid_string(context.organization_id)));
    TRY(stmt.bind(3, store::document_kind_key(snapshot.kind)));
    TRY(stmt.bind(4, snapshot.document_number));
    TRY(stmt.bind(5, fmt_date(snapshot.issue_date)));
    TRY(stmt.bind(6, fmt_date(snapshot.service_date)));
    TRY(stmt.bind(7, snapshot.due_date ? std::optional(fmt_date(*snapshot.due_date)) : std::nullopt));
    TRY(stmt.bind(8, uuid_string(snapshot.recipient.customer_id)));
    TRY(stmt.bind(9, optional_id(job_id)));
    TRY(stmt.bind(10, optional_id(corrects)));
    TRY(stmt.bind(11, std::int64_t{snapshot.totals.net}));
    TRY(stmt.bind(12, std::int64_t{snapshot.totals.tax}));
    TRY(stmt.bind(13, std::int64_t{snapshot.totals.gross}));
    TRY(stmt.bind(14, text));
    // The hash is taken over the very string bound as the snapshot, so the two columns match byte
    // for byte.
    TRY(stmt.bind(15, sha256_hex(text)));
    TRY(stmt.bind(16, fmt_timestamp(context.at)));
    TRY(stmt.bind(17, uuid_string(context.actor_id)));
    TRY(stmt.bind(18, uuid_string(context.device_id)));
    TRY(stmt.bind(19, snapshot.recipient.name));
    return stmt.run();
  }));
  return id;
}

}  // namespace

// Ordering by id makes repeated calls settle on the same row when an organization has several
// customers. The seed's recipient name plays no part here, so documents with different recipients
// still share one customer.
Identifier seed_customer(store::Store& store, const store::OperationContext& context) {
  auto found = ok(store::read_transaction(store, [&](store::Transaction& tx) -> Result<std::optional<Identifier>> {
    auto stmt = TRY(tx.prepare("SELECT id FROM customer WHERE organization_id = ?1 ORDER BY id LIMIT 1"));
    TRY(stmt.bind(1, uuid_string(context.organization_id)));
    if (!TRY(stmt.step())) return std::nullopt;
    return TRY(id_column(store::Row(stmt), "id"));
  }));
  if (found) return *found;
  store::Customer customer{new_id(), context.organization_id, {}, new_record_meta(context.at, context.actor_id)};
  customer.data.last_name = "Blech";
  customer.data.country_code = "DE";
  ok(store::write_transaction(store, [&](store::Transaction& tx) { return store::insert_row(tx, customer); }));
  return customer.id;
}

Identifier seed_job(store::Store& store, const store::OperationContext& context, store::JobStatus status) {
  store::Job job;
  job.id = new_id();
  job.organization_id = context.organization_id;
  // Taking the number from the job's own id avoids looking up earlier jobs. In the usual
  // 36-character UUID form, offset 24 leaves the last twelve digits.
  job.job_number = "A-" + uuid_string(job.id).substr(24);
  job.status = status;
  job.data.customer_id = seed_customer(store, context);
  job.meta = new_record_meta(context.at, context.actor_id);
  ok(store::write_transaction(store, [&](store::Transaction& tx) { return store::insert_row(tx, job); }));
  return job.id;
}

// The recipient's customer id is left unset because it needs the store; callers fill it in before
// the insert.
store::DocumentSnapshot seed_snapshot(const InvoiceSeed& seed) {
  store::DocumentSnapshot s;
  s.document_number = seed.number;
  s.issue_date = seed.issue_date;
  s.service_date = seed.issue_date;
  s.due_date = seed.due_date;
  s.issuer = {.name = "Dellen GmbH", .street = "Weg 1", .postal_code = "80331", .city = "München",
              .country_code = "DE", .bank = seed.bank};
  s.recipient = {.name = seed.recipient, .street = "Hauptstraße 1", .postal_code = "80331", .city = "München",
                 .country_code = "DE"};
  // Tax is whatever the gross leaves over the net, so net and tax always add up to the gross. A
  // gross of 50000 without a net gives 50000, 0, 50000; with a net of 42017 the tax is 7983.
  const Money net = seed.net.value_or(seed.gross);
  s.totals = {net, seed.gross - net, seed.gross};
  s.config_version = 1;
  return s;
}

Identifier seed_invoice(store::Store& store, const store::OperationContext& context, const InvoiceSeed& seed) {
  store::DocumentSnapshot snapshot = seed_snapshot(seed);
  snapshot.recipient.customer_id = seed_customer(store, context);
  return insert_document(store, context, snapshot, seed.job_id, std::nullopt);
}

// Pass the seed the invoice was made with: number, date, amounts and job are read from it again,
// not from the stored invoice, and only invoice_id ties the two rows together.
Identifier seed_cancellation(store::Store& store, const store::OperationContext& context, const Identifier& invoice_id,
                             const InvoiceSeed& seed) {
  store::DocumentSnapshot snapshot = seed_snapshot(seed);
  snapshot.recipient.customer_id = seed_customer(store, context);
  snapshot.kind = store::DocumentKind::cancellation;
  snapshot.document_number = "ST-" + seed.number;
  // All three amounts change sign, so the default seed gives -50000, 0, -50000 and sums to zero
  // with its invoice.
  snapshot.totals = {-snapshot.totals.net, -snapshot.totals.tax, -seed.gross};
  snapshot.corrects = store::CorrectedDocument{invoice_id, seed.number, seed.issue_date};
  return insert_document(store, context, snapshot, seed.job_id, invoice_id);
}

}  // namespace korvanta::core::testing
