/*
 * Prepares drafts for display by adding the customer's display name and the job number to the
 * record. The store returns joined rows, one shared helper turns each into a list item for both
 * the single read and the list, and the writer gives an item its JSON form.
 */
#include "core/invoice/draft_view.hpp"

#include <utility>

#include "core/customer_rules.hpp"
#include "store/queries/invoice_drafts.hpp"
#include "store/rows/record_row_json.hpp"

namespace korvanta::core::invoice {

namespace {

// Takes the row over: the draft and the job number are moved out, so the caller must not use them
// afterwards.
DraftListItem draft_list_item(store::DraftWithNames&& row) {
  DraftListItem item;
  item.draft = std::move(row.draft);
  // No customer row joined: an empty name.
  if (row.customer) item.customer_name = customer_display_name(*row.customer);
  item.job_number = std::move(row.job_number);
  return item;
}

}  // namespace

Result<std::optional<DraftListItem>> find_draft_item(store::Connection connection, const Identifier& organization_id,
                                                     const Identifier& draft_id) {
  auto row = TRY(store::find_draft_with_names(connection, organization_id, draft_id));
  // A missing draft is a successful empty result; store failures have already returned above.
  if (!row) return std::nullopt;
  return draft_list_item(std::move(*row));
}

Result<std::vector<DraftListItem>> list_open_draft_items(store::Connection connection,
                                                         const Identifier& organization_id) {
  auto rows = TRY(store::list_open_drafts_with_names(connection, organization_id));
  std::vector<DraftListItem> items;
  items.reserve(rows.size());
  // Keeps the store's order, as nothing is sorted here.
  for (auto& row : rows) items.push_back(draft_list_item(std::move(row)));
  return items;
}

OrderedJson write_draft_list_item(const DraftListItem& item) {
  // Starts from the draft's own JSON, so the added names follow its keys.
  OrderedJson json(item.draft);
  json["customer_name"] = item.customer_name;
  json["job_number"] = item.job_number;
  return json;
}

}  // namespace korvanta::core::invoice
