/*
 * Runs the joined reads of jobs and vehicles and turns each row into a record with the name parts
 * of the records it points to. A read picks one of the fixed statements, binds its parameters by
 * position with the organization as the first, and steps through the rows. From there a row takes
 * one of two paths: a row function builds a record that owns its text, or write_rows wraps the
 * live row in a view object for a writer. The owning path and the view path share their prepare
 * helpers and test the same columns for a missing join, so a change to one has to be made in the
 * other. A failure at any step leaves through TRY, and nothing is kept between calls.
 */
#include "store/queries/job_items.hpp"

#include <utility>

#include "store/queries/search_rule.hpp"
#include "store/queries/list_statements.hpp"
#include "store/records/panel_pricing_json.hpp"
#include "store/rows/record_query.hpp"
#include "store/rows/record_row.hpp"
#include "store/rows/record_row_json.hpp"
#include "store/rows/record_row_text.hpp"

namespace korvanta::store {

namespace {

using OptionalText = std::optional<std::string>;

// Each part is none when the NOT NULL column of its table (kind, make, last_name) is NULL: the
// join found no row.
ColumnResult<std::optional<VehicleName>> vehicle_name_columns(const Row& row) {
  // Only NULL means that no vehicle was joined; a make stored as empty text still gives a
  // VehicleName.
  auto make = TRY(read_column<OptionalText>(row, "vehicle_make"));
  if (!make) return std::nullopt;
  return VehicleName{std::move(*make), TRY(read_column<OptionalText>(row, "vehicle_model")),
                     TRY(read_column<OptionalText>(row, "vehicle_registration_number"))};
}

// The last name decides whether there is an employee at all. A NULL first name beside it is a
// normal value and stays none inside the parts.
ColumnResult<std::optional<EmployeeName>> employee_name_columns(const Row& row) {
  auto last_name = TRY(read_column<OptionalText>(row, "employee_last_name"));
  if (!last_name) return std::nullopt;
  return EmployeeName{TRY(read_column<OptionalText>(row, "employee_first_name")), std::move(*last_name)};
}

// The order of the reads settles which error comes out when several columns are bad: job,
// customer, vehicle, employee. A writer over JobItemRow matches it by asking in this order.
ColumnResult<JobWithNames> job_with_names(const Row& row) {
  JobWithNames item{TRY(record_from_row<Job>(row)), {}, {}, {}};
  item.customer = TRY(customer_name_columns(row));
  item.vehicle = TRY(vehicle_name_columns(row));
  item.employee = TRY(employee_name_columns(row));
  return item;
}

ColumnResult<VehicleWithName> vehicle_with_name(const Row& row) {
  VehicleWithName item{TRY(record_from_row<Vehicle>(row)), {}};
  item.customer = TRY(customer_name_columns(row));
  return item;
}

// Asks for the kind twice: first as plain text, where NULL means that no customer was joined, then
// as the enum. This way an error in reading the kind is passed up and not mistaken for a missing
// customer. The names are views into the row, so a writer must copy what it keeps beyond its own
// call.
ColumnResult<std::optional<CustomerNameView>> customer_name_views(const Row& row) {
  if (!TRY(row.optional_text_view("customer_kind"))) return std::nullopt;
  return CustomerNameView{TRY(read_column<CustomerKind>(row, "customer_kind")),
                          TRY(row.optional_text_view("customer_company_name")),
                          TRY(row.optional_text_view("customer_first_name")),
                          TRY(row.optional_text_view("customer_last_name"))};
}

// Hands each row to the writer while the statement stands on it; the view and the row end with
// that turn of the loop. The first failure stops the read, but what the writer has put out for
// earlier rows stays, and the caller has to drop it. No rows at all is a success without a single
// call.
template <class View>
Result<void> write_rows(Statement& stmt, const RowWriter<View>& write) {
  while (TRY(stmt.step())) {
    const Row row(stmt);
    // The writer fails with a column error, while this function returns a CoreError, so the error
    // is converted here.
    if (auto written = write(View(row)); !written) return std::unexpected(CoreError(written.error()));
  }
  return {};
}

// Only the statement for one status has a second parameter. Without a status the second bind must
// be skipped, since SQLite refuses to bind a parameter that a statement does not have.
Result<Statement> prepare_job_items(Connection connection, const Identifier& organization_id,
                                    std::optional<JobStatus> status) {
  auto stmt = TRY(connection.prepare(list_statement(status ? ListQuery::job_items_of_status : ListQuery::job_items)));
  TRY(stmt.bind(1, uuid_string(organization_id)));
  if (status) TRY(stmt.bind(2, job_status_key(*status)));
  return stmt;
}

Result<Statement> prepare_vehicle_items(Connection connection, const Identifier& organization_id,
                                        const std::optional<Identifier>& customer_id,
                                        std::optional<std::string_view> search) {
  auto stmt = TRY(connection.prepare(
      list_statement(customer_id ? ListQuery::vehicles_of_customer_with_names : ListQuery::vehicles_with_names)));
  TRY(stmt.bind(1, uuid_string(organization_id)));
  if (customer_id) TRY(stmt.bind(2, uuid_string(*customer_id)));
  // The search term is parameter 3 in both statements, so without a customer number 2 is simply
  // left out. It is bound even when there is no search; search_term turns that case into a value
  // too.
  TRY(stmt.bind(3, search_term(search)));
  return stmt;
}

// Creation instants are stored in the fixed-width UTC form, which sorts as the instants do; a day
// either side keeps any instant of the period inside the range whatever form it was written in.
Result<Statement> prepare_created_span(Connection connection, ListQuery query, const Identifier& organization_id,
                                       Date from, Date to) {
  auto stmt = TRY(connection.prepare(list_statement(query)));
  TRY(stmt.bind(1, uuid_string(organization_id)));
  TRY(stmt.bind(2, fmt_date(add_days(from, -1))));
  // Two days are added because a bare date sorts before every instant of its own day. For
  // 2024-03-10 to 2024-03-12 the bounds are 2024-03-09 and 2024-03-14: an instant late on the 13th
  // still sorts below the upper bound, one on the 14th above it.
  TRY(stmt.bind(3, fmt_date(add_days(to, 2))));
  return stmt;
}

}  // namespace

ColumnResult<std::optional<CustomerName>> customer_name_columns(const Row& row) {
  if (!TRY(read_column<OptionalText>(row, "customer_kind"))) return std::nullopt;
  return CustomerName{TRY(read_column<CustomerKind>(row, "customer_kind")),
                      TRY(read_column<OptionalText>(row, "customer_company_name")),
                      TRY(read_column<OptionalText>(row, "customer_first_name")),
                      TRY(read_column<OptionalText>(row, "customer_last_name"))};
}

ColumnResult<void> JobItemRow::append_job_members(std::string& out) const {
  return append_record_members_from_row<Job>(out, row_);
}

ColumnResult<JobStatus> JobItemRow::status() const { return read_column<JobStatus>(row_, "status"); }

ColumnResult<std::optional<CustomerNameView>> JobItemRow::customer() const { return customer_name_views(row_); }

// Has to agree with vehicle_name_columns: the make decides, and it is read before the other two
// columns.
ColumnResult<std::optional<VehicleNameView>> JobItemRow::vehicle() const {
  auto make = TRY(row_.optional_text_view("vehicle_make"));
  if (!make) return std::nullopt;
  return VehicleNameView{*make, TRY(row_.optional_text_view("vehicle_model")),
                         TRY(row_.optional_text_view("vehicle_registration_number"))};
}

ColumnResult<std::optional<EmployeeNameView>> JobItemRow::employee() const {
  // Read ahead of the first name, although it comes second in the result, so that errors surface
  // in the same order as in employee_name_columns.
  auto last_name = TRY(row_.optional_text_view("employee_last_name"));
  if (!last_name) return std::nullopt;
  return EmployeeNameView{TRY(row_.optional_text_view("employee_first_name")), *last_name};
}

ColumnResult<void> VehicleItemRow::append_vehicle_members(std::string& out) const {
  return append_record_members_from_row<Vehicle>(out, row_);
}

ColumnResult<std::optional<CustomerNameView>> VehicleItemRow::customer() const { return customer_name_views(row_); }

Result<void> list_jobs_with_names(Connection connection, const Identifier& organization_id,
                                  std::optional<JobStatus> status, const RecordSink<JobWithNames>& take) {
  auto stmt = TRY(prepare_job_items(connection, organization_id, status));
  return for_each_record<JobWithNames>(stmt, job_with_names, take);
}

Result<void> list_job_item_rows(Connection connection, const Identifier& organization_id,
                                std::optional<JobStatus> status, const RowWriter<JobItemRow>& write) {
  // The same prepared statement as in list_jobs_with_names, which is what keeps the rows and their
  // order equal in both.
  auto stmt = TRY(prepare_job_items(connection, organization_id, status));
  return write_rows(stmt, write);
}

Result<void> list_vehicle_item_rows(Connection connection, const Identifier& organization_id,
                                    const std::optional<Identifier>& customer_id,
                                    std::optional<std::string_view> search, const RowWriter<VehicleItemRow>& write) {
  auto stmt = TRY(prepare_vehicle_items(connection, organization_id, customer_id, search));
  return write_rows(stmt, write);
}

Result<void> vehicle_jobs_with_names(Connection connection, const Identifier& organization_id,
                                     const Identifier& vehicle_id, const RecordSink<JobWithNames>& take) {
  auto stmt = TRY(connection.prepare(list_statement(ListQuery::job_items_of_vehicle)));
  TRY(stmt.bind(1, uuid_string(organization_id)));
  TRY(stmt.bind(2, uuid_string(vehicle_id)));
  return for_each_record<JobWithNames>(stmt, job_with_names, take);
}

Result<std::optional<JobWithNames>> find_job_with_names(Connection connection, const Identifier& organization_id,
                                                        const Identifier& job_id) {
  auto stmt = TRY(connection.prepare(list_statement(ListQuery::job_item_by_id)));
  TRY(stmt.bind(1, uuid_string(organization_id)));
  TRY(stmt.bind(2, uuid_string(job_id)));
  // Uses the row function of the lists, so a job read alone carries the same parts as in a list.
  return read_first_record<JobWithNames>(stmt, job_with_names);
}

Result<void> calendar_jobs_with_names(Connection connection, const Identifier& organization_id, Date from, Date to,
                                      const RecordSink<JobWithNames>& take) {
  // Planned starts are stored in the fixed-width UTC form, so the widened period is one text range.
  const std::string first_start = fmt_date(add_days(from, -1)) + "T00:00:00.000Z";
  // For 2024-03-10 to 2024-03-16 the range runs from 2024-03-09T00:00:00.000Z to
  // 2024-03-17T23:59:59.999Z. No time zone is a full day away from UTC, so a start on a local day
  // of the period falls inside it.
  const std::string last_start = fmt_date(add_days(to, 1)) + "T23:59:59.999Z";
  auto stmt = TRY(connection.prepare(list_statement(ListQuery::calendar_job_items)));
  TRY(stmt.bind(1, uuid_string(organization_id)));
  TRY(stmt.bind(2, first_start));
  TRY(stmt.bind(3, last_start));
  // The plain days of the period, not widened, for the comparison with the repair days.
  TRY(stmt.bind(4, fmt_date(from)));
  TRY(stmt.bind(5, fmt_date(to)));
  return for_each_record<JobWithNames>(stmt, job_with_names, take);
}

Result<void> list_vehicles_with_names(Connection connection, const Identifier& organization_id,
                                      const std::optional<Identifier>& customer_id,
                                      std::optional<std::string_view> search, const RecordSink<VehicleWithName>& take) {
  auto stmt = TRY(prepare_vehicle_items(connection, organization_id, customer_id, search));
  return for_each_record<VehicleWithName>(stmt, vehicle_with_name, take);
}

Result<std::vector<VehicleOwner>> vehicles_created_with_names(Connection connection, const Identifier& organization_id,
                                                              Date from, Date to) {
  auto stmt = TRY(prepare_created_span(connection, ListQuery::vehicles_created_with_names, organization_id, from, to));
  return read_all_records<VehicleOwner>(stmt, [](const Row& row) -> ColumnResult<VehicleOwner> {
    // The id and the name parts are read independently: a vehicle can carry a customer id while
    // its customer is none, when the join found no row.
    return VehicleOwner{TRY(optional_id_column(row, "customer_id")), TRY(timestamp_column(row, "created_at")),
                        TRY(customer_name_columns(row))};
  });
}

Result<std::vector<CalculationOfJob>> open_job_calculations_created(Connection connection,
                                                                    const Identifier& organization_id, Date from,
                                                                    Date to) {
  auto stmt = TRY(prepare_created_span(connection, ListQuery::open_job_calculations_created, organization_id, from, to));
  // The rows are gathered into one vector, so after a failure the caller gets the error and no
  // partial list, unlike the reads that hand out rows one by one.
  return read_all_records<CalculationOfJob>(stmt, [](const Row& row) -> ColumnResult<CalculationOfJob> {
    CalculationOfJob item{TRY(record_from_row<JobCalculation>(row)), {}};
    // Filled in after the calculation is read; if this read fails the item is dropped, so none
    // leaves with an unset instant.
    item.job_created_at = TRY(timestamp_column(row, "job_created_at"));
    return item;
  });
}

}  // namespace korvanta::store
