/*
 * Each list picks one fixed statement by its ListQuery value, prepares it on the store's
 * connection, binds by parameter number and reads the rows to the end. Customers and employees
 * share one parameter layout and so the same preparing helper; vehicles and jobs choose between
 * two statements by whether their optional filter is given. The customer list comes as records or
 * as finished text, both from the same prepared statement, so rows and order agree. TRY ends a
 * call at the first step that fails.
 */
#include "store/queries/master_data_lists.hpp"

#include "store/queries/search_rule.hpp"
#include "store/queries/list_statements.hpp"
#include "store/rows/record_query.hpp"
#include "store/rows/record_row.hpp"
#include "store/rows/record_row_text.hpp"

namespace korvanta::store {

namespace {

std::int64_t flag(bool value) { return value ? 1 : 0; }

// The lists shaped like the customer list: organization, include-archived flag, search text.
Result<Statement> prepare_searchable(Store& store, ListQuery query, const Identifier& organization_id,
                                     std::optional<std::string_view> search, bool include_archived) {
  auto stmt = TRY(store.connection.prepare(list_statement(query)));
  TRY(stmt.bind(1, uuid_string(organization_id)));
  // The statement tests `?2 OR archived_at IS NULL`: 1 lets every row through, 0 leaves only the
  // rows without an archive instant.
  TRY(stmt.bind(2, flag(include_archived)));
  // Without a search this binds NULL, and `?3 IS NULL` then switches the whole search condition
  // off.
  TRY(stmt.bind(3, search_term(search)));
  return stmt;
}

template <class Record>
Result<std::vector<Record>> list_searchable(Store& store, ListQuery query, const Identifier& organization_id,
                                            std::optional<std::string_view> search, bool include_archived,
                                            RowReader<Record> reader) {
  auto stmt = TRY(prepare_searchable(store, query, organization_id, search, include_archived));
  return read_all_records(stmt, reader);
}

// One object for all calls of customer_list_text, whatever the store or organization; it outlives
// each ListText that is given it.
LastListSize customer_list_sizes;

}  // namespace

Result<std::vector<Customer>> store_list_customers(Store& store, const Identifier& organization_id,
                                                   std::optional<std::string_view> search, bool include_archived) {
  return list_searchable<Customer>(store, ListQuery::customers, organization_id, search, include_archived,
                                   record_from_row<Customer>);
}

Result<std::string> customer_list_text(Store& store, const Identifier& organization_id,
                                       std::optional<std::string_view> search, bool include_archived,
                                       AnswerPieces* pieces) {
  auto stmt = TRY(prepare_searchable(store, ListQuery::customers, organization_id, search, include_archived));
  ListText text(pieces, customer_list_sizes);
  // With no rows the loop body never runs, and finish alone makes the text of the empty list.
  while (TRY(stmt.step())) {
    // A row that cannot be written ends the call with an error, though `pieces` may already have
    // been handed the text of earlier rows.
    if (auto written = append_record_text_from_row<Customer>(text.next_item(), Row(stmt)); !written) {
      return std::unexpected(CoreError(written.error()));
    }
  }
  return std::move(text).finish();
}

Result<std::vector<Employee>> store_list_employees(Store& store, const Identifier& organization_id,
                                                   std::optional<std::string_view> search, bool include_archived) {
  return list_searchable<Employee>(store, ListQuery::employees, organization_id, search, include_archived,
                                   record_from_row<Employee>);
}

Result<std::vector<Vehicle>> store_list_vehicles(Store& store, const Identifier& organization_id,
                                                 const std::optional<Identifier>& customer_id,
                                                 std::optional<std::string_view> search) {
  // Both the statement and the binding of ?2 below depend on `customer_id`, so the two tests must
  // stay the same.
  auto stmt = TRY(
      store.connection.prepare(list_statement(customer_id ? ListQuery::vehicles_of_customer : ListQuery::vehicles)));
  TRY(stmt.bind(1, uuid_string(organization_id)));
  // The statement for all vehicles has no ?2. The search keeps number 3 in both texts, because
  // SQLite goes by the written number and not by position.
  if (customer_id) TRY(stmt.bind(2, uuid_string(*customer_id)));
  TRY(stmt.bind(3, search_term(search)));
  return read_all_records<Vehicle>(stmt, record_from_row<Vehicle>);
}

Result<std::vector<Job>> store_list_jobs(Store& store, const Identifier& organization_id,
                                         std::optional<JobStatus> status) {
  auto stmt = TRY(store.connection.prepare(list_statement(status ? ListQuery::jobs_of_status : ListQuery::jobs)));
  TRY(stmt.bind(1, uuid_string(organization_id)));
  // The key is the text that `job.status = ?2` compares with, so it has to be spelled as the
  // column stores it.
  if (status) TRY(stmt.bind(2, job_status_key(*status)));
  return read_all_records<Job>(stmt, record_from_row<Job>);
}

Result<std::vector<Job>> store_list_customer_jobs(Store& store, const Identifier& organization_id,
                                                  const Identifier& customer_id) {
  // The customer is not looked up: an unknown one gives an empty list, not an error.
  auto stmt = TRY(store.connection.prepare(list_statement(ListQuery::jobs_of_customer)));
  TRY(stmt.bind(1, uuid_string(organization_id)));
  TRY(stmt.bind(2, uuid_string(customer_id)));
  return read_all_records<Job>(stmt, record_from_row<Job>);
}

}  // namespace korvanta::store
