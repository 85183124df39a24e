#include "store/queries/list_statements.hpp"

#include <array>
#include <string_view>

#include "store/records/customer.hpp"
#include "store/records/employee.hpp"
#include "store/records/job.hpp"
#include "store/records/vehicle.hpp"
#include "store/rows/record_row.hpp"

namespace korvanta::store {

namespace {

template <class R>
std::string select_of() {
  return "SELECT " + record_sql<R>().columns + " FROM " + std::string(record_sql<R>().table);
}

// The drafts' table has no record type yet; its list names the columns its reader will read, in the
// table's order, until select_of<InvoiceDraft> takes their place.
std::string select_of_drafts() {
  return "SELECT id, organization_id, status, issued_document_id, customer_id, job_id, service_date, lines, "
         "customer_notes, payment_terms_days, version, created_at, updated_at, created_by, updated_by, archived_at "
         "FROM invoice_draft";
}

struct ListShape {
  std::string (*select)();
  // Everything after "SELECT {columns} FROM table ".
  std::string_view rest;
};

constexpr std::array<ListShape, 5> kLists{
    ListShape{select_of<Customer>,
              "WHERE organization_id = ?1 AND (?2 OR archived_at IS NULL) AND (?3 IS NULL"
              " OR company_name LIKE ?3 ESCAPE '\\' OR first_name LIKE ?3 ESCAPE '\\'"
              " OR last_name LIKE ?3 ESCAPE '\\' OR city LIKE ?3 ESCAPE '\\'"
              " OR email LIKE ?3 ESCAPE '\\' OR phone LIKE ?3 ESCAPE '\\')"
              " ORDER BY COALESCE(company_name, last_name) COLLATE NOCASE, first_name COLLATE NOCASE"},
    ListShape{select_of<Vehicle>,
              "WHERE organization_id = ?1 AND archived_at IS NULL AND (?2 IS NULL OR customer_id = ?2)"
              " AND (?3 IS NULL OR registration_number LIKE ?3 ESCAPE '\\' OR vin LIKE ?3 ESCAPE '\\'"
              " OR make LIKE ?3 ESCAPE '\\' OR model LIKE ?3 ESCAPE '\\')"
              " ORDER BY registration_number, make"},
    ListShape{select_of<Employee>,
              "WHERE organization_id = ?1 AND (?2 OR archived_at IS NULL) AND (?3 IS NULL"
              " OR first_name LIKE ?3 ESCAPE '\\' OR last_name LIKE ?3 ESCAPE '\\'"
              " OR role LIKE ?3 ESCAPE '\\' OR email LIKE ?3 ESCAPE '\\' OR phone LIKE ?3 ESCAPE '\\')"
              " ORDER BY last_name COLLATE NOCASE, first_name COLLATE NOCASE"},
    // Highest number first. Job numbers are a prefix and a zero-padded number that grows past
    // five digits, so the longer number is the higher one; plain text order alone would put
    // A-99999 above A-100000.
    ListShape{select_of<Job>,
              "WHERE organization_id = ?1 AND (?2 IS NULL OR status = ?2)"
              " ORDER BY length(job_number) DESC, job_number DESC"},
    ListShape{select_of_drafts, "WHERE organization_id = ?1 AND status = 'open' ORDER BY updated_at DESC"},
};

std::array<std::string, kLists.size()> build_all() {
  std::array<std::string, kLists.size()> all;
  for (std::size_t i = 0; i < kLists.size(); ++i) {
    all[i] = kLists[i].select() + " " + std::string(kLists[i].rest);
  }
  return all;
}

}  // namespace

const std::string& list_statement(ListQuery query) {
  static const auto all = build_all();
  return all[static_cast<std::size_t>(query)];
}

}  // namespace korvanta::store
