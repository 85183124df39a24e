// A draft as the lists and the detail show it: the record, then its customer's current display
// name and its job's number, read in one joined statement each.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.hpp"
#include "base/identifier.hpp"
#include "base/json.hpp"
#include "core/invoice/draft_rules.hpp"
#include "store/records/field_table.hpp"
#include "store/records/invoice_draft.hpp"
#include "store/rows/connection.hpp"

namespace korvanta::core::invoice {

// The customer's name is "" without a customer; the job number none without a job.
struct DraftListItem {
  store::InvoiceDraft draft;
  std::string customer_name;
  std::optional<std::string> job_number;
};

Result<std::optional<DraftListItem>> find_draft_item(store::Connection connection, const Identifier& organization_id,
                                                     const Identifier& draft_id);
// The open drafts, the most recently updated first.
Result<std::vector<DraftListItem>> list_open_draft_items(store::Connection connection, const Identifier& organization_id);

// The draft's keys, then "customer_name" and "job_number".
OrderedJson write_draft_list_item(const DraftListItem& item);

}  // namespace korvanta::core::invoice

namespace korvanta::store {

template <>
struct JsonShape<core::invoice::DraftListItem> {
  static constexpr std::string_view name = "DraftListItem";
  static void members(auto& shape) {
    shape.members_of(shape_type<store::InvoiceDraft>)
        .member("customer_name", shape_type<std::string>)
        .member("job_number", shape_type<std::optional<std::string>>);
  }
};

}  // namespace korvanta::store
