/*
 * Writes, deletes and finds invoice drafts through the store's generic record functions, and reads
 * drafts together with the names they are shown with. Writers take a transaction, reads a
 * connection. The two joined reads share one source of SQL text and one row mapper, and differ in
 * the query chosen and the parameters bound.
 */
#include "core/invoice/draft_rows.hpp"

#include <array>
#include <utility>

#include "core/customer_record.hpp"
#include "store/queries/invoice_drafts.hpp"

namespace korvanta::core::invoice {

namespace {

// The row must carry the draft's own columns plus the customer and job columns. The customer's
// kind serves as the sign that a customer was joined; when it is null, the name columns are not
// read.
store::ColumnResult<DraftListItem> draft_item_from_row(const store::Row& row) {
  DraftListItem item;
  item.draft = TRY(store::record_from_row<InvoiceDraft>(row));
  // No customer row joined: an empty name.
  if (TRY(row.optional_text("customer_kind"))) {
    // Just the kind and the name parts are filled in; the other customer fields keep their
    // defaults when the display name is formed.
    store::CustomerData customer;
    customer.kind = TRY(store::enum_column(row, "customer_kind", store::from_key<store::CustomerKind>));
    customer.company_name = TRY(row.optional_text("customer_company_name"));
    customer.first_name = TRY(row.optional_text("customer_first_name"));
    customer.last_name = TRY(row.optional_text("customer_last_name"));
    item.customer_name = customer_display_name(customer);
  }
  item.job_number = TRY(row.optional_text("job_number"));
  return item;
}

const std::string& item_statement(store::DraftItemQuery query) {
  // Built once, on the first call, and then handed out by reference. The query's numeric value is
  // the index, so the entries must stand in the order of the enumerators: by_id at 0, open at 1.
  static const std::array<std::string, 2> statements{
      store::draft_item_select(store::record_sql<InvoiceDraft>().columns, store::DraftItemQuery::by_id),
      store::draft_item_select(store::record_sql<InvoiceDraft>().columns, store::DraftItemQuery::open),
  };
  return statements[static_cast<std::size_t>(query)];
}

}  // namespace

Result<void> insert_invoice_draft_row(store::Transaction& tx, const InvoiceDraft& draft) {
  return store::insert_row(tx, draft);
}

Result<void> update_invoice_draft_row(store::Transaction& tx, const InvoiceDraft& draft) {
  return store::update_row(tx, draft);
}

// Passes the draft's own values on, so the version must not be raised beforehand as it is for an
// update.
Result<void> delete_invoice_draft_row(store::Transaction& tx, const InvoiceDraft& draft) {
  return store::delete_open_draft_row(tx, store::record_sql<InvoiceDraft>(), store::row_values(draft));
}

Result<std::optional<InvoiceDraft>> find_invoice_draft(store::Connection connection, const Identifier& organization_id,
                                                       const Identifier& draft_id) {
  return store::find_record<InvoiceDraft>(connection, organization_id, draft_id);
}

Result<std::optional<DraftListItem>> find_draft_item(store::Connection connection, const Identifier& organization_id,
                                                     const Identifier& draft_id) {
  auto stmt = TRY(connection.prepare(item_statement(store::DraftItemQuery::by_id)));
  // The organization is parameter 1 in both joined statements; the draft id follows as 2 here.
  TRY(stmt.bind(1, uuid_string(organization_id)));
  TRY(stmt.bind(2, uuid_string(draft_id)));
  return store::read_first_record<DraftListItem>(stmt, draft_item_from_row);
}

Result<std::vector<DraftListItem>> list_open_draft_items(store::Connection connection,
                                                         const Identifier& organization_id) {
  auto stmt = TRY(connection.prepare(item_statement(store::DraftItemQuery::open)));
  TRY(stmt.bind(1, uuid_string(organization_id)));
  return store::read_all_records<DraftListItem>(stmt, draft_item_from_row);
}

OrderedJson write_draft_list_item(const DraftListItem& item) {
  // The draft's own conversion creates the object; the two names must be added after it to come
  // last.
  OrderedJson json(item.draft);
  json["customer_name"] = item.customer_name;
  json["job_number"] = item.job_number;
  return json;
}

}  // namespace korvanta::core::invoice
