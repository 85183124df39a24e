// The reads behind the job list, the calendar, a job's detail and the vehicle list: each record
// with the name columns of the records it points to, joined in the one statement of the read.
// The names themselves are built in core from these parts. A pointed-to row that is missing, or
// that belongs to another organization, gives no parts (none), never an error.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/date.hpp"
#include "base/error.hpp"
#include "base/identifier.hpp"
#include "base/timestamp.hpp"
#include "store/records/customer.hpp"
#include "store/records/job.hpp"
#include "store/records/job_calculation.hpp"
#include "store/records/vehicle.hpp"
#include "store/rows/connection.hpp"
#include "store/rows/record_query.hpp"

namespace korvanta::store {

// The columns a customer's, a vehicle's and an employee's name are made of.
struct CustomerName {
  CustomerKind kind = CustomerKind::individual;
  std::optional<std::string> company_name;
  std::optional<std::string> first_name;
  std::optional<std::string> last_name;
  friend bool operator==(const CustomerName&, const CustomerName&) = default;
};

struct VehicleName {
  std::string make;
  std::optional<std::string> model;
  std::optional<std::string> registration_number;
  friend bool operator==(const VehicleName&, const VehicleName&) = default;
};

struct EmployeeName {
  std::optional<std::string> first_name;
  std::string last_name;
  friend bool operator==(const EmployeeName&, const EmployeeName&) = default;
};

// The customer's name columns of a row that joined them (kCustomerNameColumns of
// store/queries/list_statements.hpp); none when the join found no row.
ColumnResult<std::optional<CustomerName>> customer_name_columns(const Row& row);

struct JobWithNames {
  Job job;
  std::optional<CustomerName> customer;
  std::optional<VehicleName> vehicle;
  std::optional<EmployeeName> employee;
};

struct VehicleWithName {
  Vehicle vehicle;
  std::optional<CustomerName> customer;
};

// The same name columns as views into the row, for a writer that writes a row straight into its
// text: they live until the statement steps on.
struct CustomerNameView {
  CustomerKind kind = CustomerKind::individual;
  std::optional<std::string_view> company_name;
  std::optional<std::string_view> first_name;
  std::optional<std::string_view> last_name;
};

struct VehicleNameView {
  std::string_view make;
  std::optional<std::string_view> model;
  std::optional<std::string_view> registration_number;
};

struct EmployeeNameView {
  std::optional<std::string_view> first_name;
  std::string_view last_name;
};

// One row of the job items as such a writer reads it. Read in the order of job_with_names, the
// job's members first, each read fails as it fails there.
class JobItemRow {
 public:
  explicit JobItemRow(const Row& row) : row_(row) {}
  // The job's members as append_record_members writes the job read from the row.
  ColumnResult<void> append_job_members(std::string& out) const;
  ColumnResult<JobStatus> status() const;
  ColumnResult<std::optional<CustomerNameView>> customer() const;
  ColumnResult<std::optional<VehicleNameView>> vehicle() const;
  ColumnResult<std::optional<EmployeeNameView>> employee() const;

 private:
  const Row& row_;
};

// One row of the vehicles with names, in the same way.
class VehicleItemRow {
 public:
  explicit VehicleItemRow(const Row& row) : row_(row) {}
  ColumnResult<void> append_vehicle_members(std::string& out) const;
  ColumnResult<std::optional<CustomerNameView>> customer() const;

 private:
  const Row& row_;
};

// A row handed to its writer; a failure ends the read with it.
template <class View>
using RowWriter = std::function<ColumnResult<void>(const View&)>;

// The reads of many rows hand each to `take` as it is read (record_query.hpp); after a failure
// the caller drops what it took.
//
// Every job of the organization (archived ones too), of one status when given; highest job
// number first.
Result<void> list_jobs_with_names(Connection connection, const Identifier& organization_id,
                                  std::optional<JobStatus> status, const RecordSink<JobWithNames>& take);
// The jobs of one vehicle, in the same order.
Result<void> vehicle_jobs_with_names(Connection connection, const Identifier& organization_id,
                                     const Identifier& vehicle_id, const RecordSink<JobWithNames>& take);
// None when the organization has no job of this id.
Result<std::optional<JobWithNames>> find_job_with_names(Connection connection, const Identifier& organization_id,
                                                        const Identifier& job_id);
// The jobs that are not cancelled and may meet the days `from` to `to`: those planned to start
// from the day before to the day after, and those with repair days from, to or across them. A
// superset of what the calendar shows (the caller applies the calendar's rule), in job list order.
Result<void> calendar_jobs_with_names(Connection connection, const Identifier& organization_id, Date from, Date to,
                                      const RecordSink<JobWithNames>& take);

// The rows of list_jobs_with_names, in its order, each handed to `write` as it is read.
Result<void> list_job_item_rows(Connection connection, const Identifier& organization_id,
                                std::optional<JobStatus> status, const RowWriter<JobItemRow>& write);

// The rows of list_vehicles_with_names, in the same way.
Result<void> list_vehicle_item_rows(Connection connection, const Identifier& organization_id,
                                    const std::optional<Identifier>& customer_id,
                                    std::optional<std::string_view> search, const RowWriter<VehicleItemRow>& write);

// As store_list_vehicles, with the customer's name columns.
Result<void> list_vehicles_with_names(Connection connection, const Identifier& organization_id,
                                      const std::optional<Identifier>& customer_id,
                                      std::optional<std::string_view> search, const RecordSink<VehicleWithName>& take);

// A vehicle as the period's statistics count it: whose it is, when it was taken in, and its
// customer's name columns; the rest of the record is not read.
struct VehicleOwner {
  std::optional<Identifier> customer_id;
  Timestamp created_at;
  std::optional<CustomerName> customer;
};

// The vehicles not archived, with their customer's name columns, created on the UTC days `from`
// to `to` and a day either side: a superset the caller narrows by its own rule. In no order.
Result<std::vector<VehicleOwner>> vehicles_created_with_names(Connection connection,
                                                                 const Identifier& organization_id, Date from, Date to);

struct CalculationOfJob {
  JobCalculation calculation;
  Timestamp job_created_at;
};

// The saved calculations of the jobs neither billed, paid nor cancelled (archived jobs too), created
// in the same widened span as above. In no order.
Result<std::vector<CalculationOfJob>> open_job_calculations_created(Connection connection,
                                                                    const Identifier& organization_id, Date from,
                                                                    Date to);

}  // namespace korvanta::store
