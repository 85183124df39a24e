// The statements of invoice drafts beyond the whole-record writers: the one delete of the store,
// and the reads of a draft with the names it is shown with, joined in one statement. The draft
// record and its field list belong to the invoicing domain; the reads take its type and select its
// column list.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.hpp"
#include "base/identifier.hpp"
#include "store/queries/job_items.hpp"
#include "store/rows/connection.hpp"
#include "store/rows/record_query.hpp"
#include "store/rows/record_row.hpp"
#include "store/rows/versioned_row.hpp"
#include "store/transaction.hpp"

namespace korvanta::store {

// Deletes the open draft of this id and organization at exactly this version (`values` as the
// draft was read, not raised). No row deleted: Conflict (the version given as expected) or
// NotFound, as a stale update.
Result<void> delete_open_draft_values(Transaction& tx, const RecordSql& sql, const RowValues& values);

template <FieldRecord Draft>
Result<void> delete_open_draft_row(Transaction& tx, const Draft& draft) {
  return delete_open_draft_values(tx, record_sql<Draft>(), row_values(draft));
}

// A draft with the parts of the names it is shown with: its customer's name columns (none when the
// customer's row is not found in the organization) and its job's number (none without a job).
template <class Draft>
struct DraftWithNames {
  Draft draft{};
  std::optional<CustomerName> customer;
  std::optional<std::string> job_number;
};

enum class DraftSelect : std::uint8_t {
  // ?1 organization, ?2 draft id: the draft in any status.
  by_id,
  // ?1 organization: the open drafts, the most recently updated first.
  open,
};

// The draft's columns (`draft_columns`, its record's column list) under their own names, then the
// customer's name columns and `job_number`.
std::string draft_select(std::string_view draft_columns, DraftSelect select);

template <FieldRecord Draft>
ColumnResult<DraftWithNames<Draft>> draft_with_names(const Row& row) {
  DraftWithNames<Draft> item;
  item.draft = TRY(record_from_row<Draft>(row));
  item.customer = TRY(customer_name_columns(row));
  item.job_number = TRY(row.optional_text("job_number"));
  return item;
}

template <FieldRecord Draft>
Result<std::optional<DraftWithNames<Draft>>> find_draft_with_names(Connection connection,
                                                                   const Identifier& organization_id,
                                                                   const Identifier& draft_id) {
  static const std::string sql = draft_select(record_sql<Draft>().columns, DraftSelect::by_id);
  auto stmt = TRY(connection.prepare(sql));
  TRY(stmt.bind(1, uuid_string(organization_id)));
  TRY(stmt.bind(2, uuid_string(draft_id)));
  return read_first_record<DraftWithNames<Draft>>(stmt, draft_with_names<Draft>);
}

template <FieldRecord Draft>
Result<std::vector<DraftWithNames<Draft>>> list_open_drafts_with_names(Connection connection,
                                                                       const Identifier& organization_id) {
  static const std::string sql = draft_select(record_sql<Draft>().columns, DraftSelect::open);
  auto stmt = TRY(connection.prepare(sql));
  TRY(stmt.bind(1, uuid_string(organization_id)));
  return read_all_records<DraftWithNames<Draft>>(stmt, draft_with_names<Draft>);
}

}  // namespace korvanta::store
