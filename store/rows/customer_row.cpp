/*
 * Maps a customer to its table row and back. Both writers send the whole record through
 * customer_values, and the lookups hand customer_from_row to the shared query by id, so a new
 * field has to be added to both mappings under the same column name.
 */
#include "store/rows/customer_row.hpp"

#include "store/rows/record_query.hpp"
#include "store/rows/versioned_row.hpp"

namespace korvanta::store {

namespace {

// Collects the columns for insert and update alike, so an update needs the complete customer and
// not just the changed fields. The kind is stored as its key, which customer_from_row parses back.
RowValues customer_values(const Customer& customer) {
  const auto& d = customer.data;
  RowValues values(customer.id, customer.organization_id);
  values.text("kind", customer_kind_key(d.kind))
      .text("company_name", d.company_name)
      .text("first_name", d.first_name)
      .text("last_name", d.last_name)
      .text("street", d.street)
      .text("postal_code", d.postal_code)
      .text("city", d.city)
      .text("country_code", d.country_code)
      .text("email", d.email)
      .text("phone", d.phone)
      .text("vat_id", d.vat_id)
      .text("notes", d.notes)
      .meta(customer.meta);
  return values;
}

}  // namespace

Result<void> insert_customer_row(Transaction& tx, const Customer& customer) {
  return insert_row(tx, RowTable::customer, customer_values(customer));
}

Result<void> update_customer_row(Transaction& tx, const Customer& customer) {
  return update_row(tx, RowTable::customer, customer_values(customer));
}

// Picks columns by name, so their order in the select does not matter. The first column that
// cannot be read ends the function with its error, and a half-filled customer is never returned.
ColumnResult<Customer> customer_from_row(const Row& row) {
  Customer c;
  auto& d = c.data;
  c.id = TRY(id_column(row, "id"));
  c.organization_id = TRY(id_column(row, "organization_id"));
  d.kind = TRY(enum_column(row, "kind", parse_customer_kind));
  d.company_name = TRY(row.optional_text("company_name"));
  d.first_name = TRY(row.optional_text("first_name"));
  d.last_name = TRY(row.optional_text("last_name"));
  d.street = TRY(row.optional_text("street"));
  d.postal_code = TRY(row.optional_text("postal_code"));
  d.city = TRY(row.optional_text("city"));
  // Read as a required text, while the address fields around it may be absent.
  d.country_code = TRY(row.text("country_code"));
  d.email = TRY(row.optional_text("email"));
  d.phone = TRY(row.optional_text("phone"));
  d.vat_id = TRY(row.optional_text("vat_id"));
  d.notes = TRY(row.optional_text("notes"));
  c.meta = TRY(record_meta_columns(row));
  return c;
}

Result<std::optional<Customer>> query_customer_by_id(Connection connection, const Identifier& organization_id,
                                                     const Identifier& customer_id) {
  return query_record_by_id<Customer>(connection, RowTable::customer, organization_id, customer_id,
                                      customer_from_row);
}

// The transaction converts to a Connection, so the lookup also sees what this transaction has
// written but not yet committed.
Result<std::optional<Customer>> find_customer(Transaction& tx, const Identifier& organization_id,
                                              const Identifier& customer_id) {
  return query_customer_by_id(tx, organization_id, customer_id);
}

}  // namespace korvanta::store
