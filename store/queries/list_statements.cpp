#include "store/queries/list_statements.hpp"

#include <array>
#include <string_view>

#include "store/records/attachment.hpp"
#include "store/records/case_document.hpp"
#include "store/records/customer.hpp"
#include "store/records/employee.hpp"
#include "store/records/job.hpp"
#include "store/records/job_calculation.hpp"
#include "store/records/vehicle.hpp"
#include "store/rows/record_row.hpp"

namespace korvanta::store {

namespace {

template <class R>
std::string qualified_columns_of() {
  return qualified_columns(record_sql<R>().table, record_sql<R>().columns);
}

template <class R>
std::string select_of() {
  return "SELECT " + record_sql<R>().columns + " FROM " + std::string(record_sql<R>().table);
}

// The name columns a list item shows. A row not found in the job's (or vehicle's) organization
// joins as NULLs, which the reader tells by the NOT NULL column of each (kind, make, last_name).
constexpr std::string_view kVehicleNames =
    "vehicle.make AS vehicle_make, vehicle.model AS vehicle_model, "
    "vehicle.registration_number AS vehicle_registration_number";
constexpr std::string_view kEmployeeNames =
    "employee.first_name AS employee_first_name, employee.last_name AS employee_last_name";

std::string select_vehicles_with_names() {
  return "SELECT " + qualified_columns_of<Vehicle>() + ", " + std::string(kCustomerNameColumns) +
         " FROM vehicle LEFT JOIN customer"
         " ON customer.id = vehicle.customer_id AND customer.organization_id = vehicle.organization_id";
}

std::string select_vehicle_owners() {
  return "SELECT vehicle.customer_id AS customer_id, vehicle.created_at AS created_at, " +
         std::string(kCustomerNameColumns) +
         " FROM vehicle LEFT JOIN customer"
         " ON customer.id = vehicle.customer_id AND customer.organization_id = vehicle.organization_id";
}

std::string select_job_items() {
  return "SELECT " + qualified_columns_of<Job>() + ", " + std::string(kCustomerNameColumns) + ", " +
         std::string(kVehicleNames) + ", " + std::string(kEmployeeNames) +
         " FROM job"
         " LEFT JOIN customer ON customer.id = job.customer_id AND customer.organization_id = job.organization_id"
         " LEFT JOIN vehicle ON vehicle.id = job.vehicle_id AND vehicle.organization_id = job.organization_id"
         " LEFT JOIN employee ON employee.id = job.assigned_employee_id"
         " AND employee.organization_id = job.organization_id";
}

std::string select_open_job_calculations() {
  return "SELECT " + qualified_columns_of<JobCalculation>() +
         ", job.created_at AS job_created_at FROM job JOIN job_calculation"
         " ON job_calculation.job_id = job.id AND job_calculation.organization_id = job.organization_id";
}

struct ListShape {
  std::string (*select)();
  // What follows "SELECT {columns} FROM {tables} ": the filter, then the shared rest of its family.
  std::string_view filter;
  std::string_view rest = "";
};

// The search of the lists (store/queries/search_rule.hpp): each searched column contains ?3, ASCII
// case folded on both sides.
constexpr std::string_view kVehicleSearch =
    " AND (?3 IS NULL OR instr(lower(vehicle.registration_number), lower(?3)) > 0"
    " OR instr(lower(vehicle.vin), lower(?3)) > 0 OR instr(lower(vehicle.make), lower(?3)) > 0"
    " OR instr(lower(vehicle.model), lower(?3)) > 0)"
    " ORDER BY vehicle.registration_number, vehicle.make";
// A customer's few vehicles are found by the customer's index and then sorted. The planner has no
// statistics and would take an index that leads with the organization and walk the workshop's every
// vehicle to find them; the unary plus keeps the organization out of the index search.
constexpr std::string_view kVehiclesOfOwner =
    "WHERE +vehicle.organization_id = ?1 AND vehicle.archived_at IS NULL AND vehicle.customer_id = ?2";

// Highest number first. Job numbers are a prefix and a zero-padded number that grows past five
// digits, so the longer number is the higher one; plain text order alone would put A-99999 above
// A-100000.
constexpr std::string_view kJobOrder = " ORDER BY length(job.job_number) DESC, job.job_number DESC";
// The same order for the jobs of one owner, a status or a period: they are found by the index of
// what they share, then sorted. The planner has no statistics, and would otherwise take the index
// in the list's order (job_list_order) and walk every job of the workshop to find them; the unary
// plus keeps that index from serving the order.
constexpr std::string_view kJobOrderOfSome = " ORDER BY +length(job.job_number) DESC, job.job_number DESC";

// The photos of one import share their instant, so the id keeps their order fixed.
constexpr std::string_view kPhotoOrder = " ORDER BY created_at, id";
constexpr std::string_view kCaseDocumentOrder = " ORDER BY created_at DESC, id";

constexpr std::array kLists{
    ListShape{select_of<Customer>,
              "WHERE organization_id = ?1 AND (?2 OR archived_at IS NULL) AND (?3 IS NULL"
              " OR instr(lower(company_name), lower(?3)) > 0 OR instr(lower(first_name), lower(?3)) > 0"
              " OR instr(lower(last_name), lower(?3)) > 0 OR instr(lower(city), lower(?3)) > 0"
              " OR instr(lower(email), lower(?3)) > 0 OR instr(lower(phone), lower(?3)) > 0)"
              " ORDER BY COALESCE(company_name, last_name) COLLATE NOCASE, first_name COLLATE NOCASE"},
    ListShape{select_of<Vehicle>, "WHERE vehicle.organization_id = ?1 AND vehicle.archived_at IS NULL", kVehicleSearch},
    ListShape{select_of<Vehicle>, kVehiclesOfOwner, kVehicleSearch},
    ListShape{select_vehicles_with_names, "WHERE vehicle.organization_id = ?1 AND vehicle.archived_at IS NULL",
              kVehicleSearch},
    ListShape{select_vehicles_with_names, kVehiclesOfOwner, kVehicleSearch},
    ListShape{select_of<Employee>,
              "WHERE organization_id = ?1 AND (?2 OR archived_at IS NULL) AND (?3 IS NULL"
              " OR instr(lower(first_name), lower(?3)) > 0 OR instr(lower(last_name), lower(?3)) > 0"
              " OR instr(lower(role), lower(?3)) > 0 OR instr(lower(email), lower(?3)) > 0"
              " OR instr(lower(phone), lower(?3)) > 0)"
              " ORDER BY last_name COLLATE NOCASE, first_name COLLATE NOCASE"},
    ListShape{select_of<Job>, "WHERE job.organization_id = ?1", kJobOrder},
    ListShape{select_of<Job>, "WHERE job.organization_id = ?1 AND job.status = ?2", kJobOrderOfSome},
    ListShape{select_of<Job>, "WHERE job.organization_id = ?1 AND job.customer_id = ?2", kJobOrderOfSome},
    ListShape{select_job_items, "WHERE job.organization_id = ?1", kJobOrder},
    ListShape{select_job_items, "WHERE job.organization_id = ?1 AND job.status = ?2", kJobOrderOfSome},
    ListShape{select_job_items, "WHERE job.organization_id = ?1 AND job.vehicle_id = ?2", kJobOrderOfSome},
    ListShape{select_job_items, "WHERE job.organization_id = ?1 AND job.id = ?2"},
    // One index range per way a job meets the period (its planned start, its first or last repair
    // day within it, repair days spanning it), so the read stays small however many jobs lie
    // elsewhere. The rule itself stays with the caller, which narrows these rows.
    ListShape{select_job_items,
              "WHERE job.rowid IN ("
              "SELECT rowid FROM job WHERE organization_id = ?1 AND scheduled_start BETWEEN ?2 AND ?3"
              " UNION SELECT rowid FROM job WHERE organization_id = ?1 AND repair_start BETWEEN ?4 AND ?5"
              " UNION SELECT rowid FROM job WHERE organization_id = ?1 AND repair_end BETWEEN ?4 AND ?5"
              " UNION SELECT rowid FROM job WHERE organization_id = ?1 AND repair_end > ?5 AND repair_start < ?4)"
              " AND job.status <> 'storniert'",
              kJobOrderOfSome},
    ListShape{select_of<Attachment>, "WHERE organization_id = ?1 AND job_id = ?2 AND archived_at IS NULL", kPhotoOrder},
    ListShape{select_of<Attachment>, "WHERE organization_id = ?1 AND job_id = ?2", kPhotoOrder},
    ListShape{select_of<CaseDocument>, "WHERE organization_id = ?1 AND job_id = ?2 AND archived_at IS NULL",
              kCaseDocumentOrder},
    ListShape{select_of<CaseDocument>, "WHERE organization_id = ?1 AND job_id = ?2", kCaseDocumentOrder},
    ListShape{select_vehicle_owners,
              "WHERE vehicle.organization_id = ?1 AND vehicle.archived_at IS NULL"
              " AND vehicle.created_at >= ?2 AND vehicle.created_at < ?3"},
    ListShape{select_open_job_calculations,
              "WHERE job.organization_id = ?1 AND job.created_at >= ?2 AND job.created_at < ?3"
              " AND job.status NOT IN ('abgerechnet', 'bezahlt', 'storniert')"},
};

static_assert(kLists.size() == static_cast<std::size_t>(ListQuery::open_job_calculations_created) + 1);

std::array<std::string, kLists.size()> build_all() {
  std::array<std::string, kLists.size()> all;
  for (std::size_t i = 0; i < kLists.size(); ++i) {
    all[i] = kLists[i].select() + " " + std::string(kLists[i].filter) + std::string(kLists[i].rest);
  }
  return all;
}

}  // namespace

const std::string& list_statement(ListQuery query) {
  static const auto all = build_all();
  return all[static_cast<std::size_t>(query)];
}

}  // namespace korvanta::store
