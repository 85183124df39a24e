// Setting up the workspace: the argument of the set-up, its checks, the rule of one workspace per
// database and its answer. The rows are the store's (store/workspace.hpp).
#pragma once

#include <string>
#include <string_view>
#include <tuple>

#include "base/error.hpp"
#include "base/json.hpp"
#include "store/records/field_table.hpp"
#include "store/transaction.hpp"
#include "store/workspace.hpp"

namespace korvanta::core {

struct InitInput {
  std::string organization_name;
  std::string device_name;
  std::string owner_display_name;
};

// The command's argument (its field list below): an object with the three keys (others ignored) or
// an array of three strings in their order.
JsonResult<InitInput> read_init_input(JsonReader& in);

// Each name is required after trimming (all three checked, in their order), then a database with
// a workspace refuses a second ("workspace_already_initialized"); the rows are written at the
// clock's instant, and the new workspace answered.
Result<store::WorkspaceInfo> workspace_create(store::Transaction& tx, const InitInput& input);

// {id, organization_id, organization_name, device_id, created_at}, in that order, as JSON text
// (the field list below); the local actor stays out of it.
std::string workspace_text(const store::WorkspaceInfo& info);

}  // namespace korvanta::core

namespace korvanta::store {

template <>
struct RecordFields<core::InitInput> {
  using V = core::InitInput;
  static constexpr std::string_view name = "InitInput";
  static constexpr std::tuple fields{member_field<&V::organization_name>("organization_name"),
                                     member_field<&V::device_name>("device_name"),
                                     member_field<&V::owner_display_name>("owner_display_name")};
};

template <>
struct RecordFields<WorkspaceInfo> {
  using V = WorkspaceInfo;
  static constexpr std::string_view name = "WorkspaceInfo";
  static constexpr std::tuple fields{member_field<&V::id>("id"), member_field<&V::organization_id>("organization_id"),
                                     member_field<&V::organization_name>("organization_name"),
                                     member_field<&V::device_id>("device_id"),
                                     member_field<&V::created_at>("created_at")};
};

}  // namespace korvanta::store
