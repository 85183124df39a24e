// The statements of invoice drafts beyond the whole-record writers: the one delete of the store,
// and the selects of a draft with the names it is shown with. The draft record and its field list
// belong to the invoicing domain; here are only the fixed texts around its columns.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "base/error.hpp"
#include "store/rows/versioned_row.hpp"
#include "store/transaction.hpp"

namespace korvanta::store {

// Deletes the open draft of this id and organization at exactly this version (`values` as the
// draft was read, not raised). No row deleted: Conflict (the version given as expected) or
// NotFound, as a stale update.
Result<void> delete_open_draft_row(Transaction& tx, const RecordSql& sql, const RowValues& values);

enum class DraftItemQuery : std::uint8_t {
  // ?1 organization, ?2 draft id: the draft in any status.
  by_id,
  // ?1 organization: the open drafts, the most recently updated first.
  open,
};

// The draft's columns (`draft_columns`, its record's column list) under their own names, then
// `customer_kind`, `customer_company_name`, `customer_first_name`, `customer_last_name` (NULL
// without a customer) and `job_number` (NULL without a job), joined in one statement.
std::string draft_item_select(std::string_view draft_columns, DraftItemQuery query);

}  // namespace korvanta::store
