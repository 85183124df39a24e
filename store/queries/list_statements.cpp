#include "store/queries/list_statements.hpp"

#include <array>
#include <string_view>

#include "store/rows/row_table.hpp"

namespace korvanta::store {

namespace {

struct ListShape {
  RowTable table;
  // Everything after "SELECT {columns} FROM table ".
  std::string_view rest;
};

constexpr std::array<ListShape, 5> kLists{
    ListShape{RowTable::customer,
              "WHERE organization_id = ?1 AND (?2 OR archived_at IS NULL) AND (?3 IS NULL"
              " OR company_name LIKE ?3 ESCAPE '\\' OR first_name LIKE ?3 ESCAPE '\\'"
              " OR last_name LIKE ?3 ESCAPE '\\' OR city LIKE ?3 ESCAPE '\\'"
              " OR email LIKE ?3 ESCAPE '\\' OR phone LIKE ?3 ESCAPE '\\')"
              " ORDER BY COALESCE(company_name, last_name) COLLATE NOCASE, first_name COLLATE NOCASE"},
    ListShape{RowTable::vehicle,
              "WHERE organization_id = ?1 AND archived_at IS NULL AND (?2 IS NULL OR customer_id = ?2)"
              " AND (?3 IS NULL OR registration_number LIKE ?3 ESCAPE '\\' OR vin LIKE ?3 ESCAPE '\\'"
              " OR make LIKE ?3 ESCAPE '\\' OR model LIKE ?3 ESCAPE '\\')"
              " ORDER BY registration_number, make"},
    ListShape{RowTable::employee,
              "WHERE organization_id = ?1 AND (?2 OR archived_at IS NULL) AND (?3 IS NULL"
              " OR first_name LIKE ?3 ESCAPE '\\' OR last_name LIKE ?3 ESCAPE '\\'"
              " OR role LIKE ?3 ESCAPE '\\' OR email LIKE ?3 ESCAPE '\\' OR phone LIKE ?3 ESCAPE '\\')"
              " ORDER BY last_name COLLATE NOCASE, first_name COLLATE NOCASE"},
    // Highest number first. Job numbers are a prefix and a zero-padded number that grows past
    // five digits, so the longer number is the higher one; plain text order alone would put
    // A-99999 above A-100000.
    ListShape{RowTable::job,
              "WHERE organization_id = ?1 AND (?2 IS NULL OR status = ?2)"
              " ORDER BY length(job_number) DESC, job_number DESC"},
    ListShape{RowTable::invoice_draft, "WHERE organization_id = ?1 AND status = 'open' ORDER BY updated_at DESC"},
};

std::array<std::string, kLists.size()> build_all() {
  std::array<std::string, kLists.size()> all;
  for (std::size_t i = 0; i < kLists.size(); ++i) {
    const auto& sql = row_table_sql(kLists[i].table);
    all[i] = "SELECT " + std::string(sql.columns) + " FROM " + std::string(sql.name) + " " + std::string(kLists[i].rest);
  }
  return all;
}

}  // namespace

const std::string& list_statement(ListQuery query) {
  static const auto all = build_all();
  return all[static_cast<std::size_t>(query)];
}

}  // namespace korvanta::store
