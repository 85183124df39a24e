// The one workspace a database describes: its organization, this device and the local owner in
// whose name every change is made; and the operation context every command starts from.
#pragma once

#include <optional>
#include <string>

#include "base/error.hpp"
#include "base/identifier.hpp"
#include "base/json.hpp"
#include "base/timestamp.hpp"
#include "store/store.hpp"
#include "store/transaction.hpp"

namespace korvanta::store {

struct InitInput {
  std::string organization_name;
  std::string device_name;
  std::string owner_display_name;
};

struct WorkspaceInfo {
  Identifier id;
  Identifier organization_id;
  std::string organization_name;
  Identifier device_id;
  Identifier local_actor_id;
  Timestamp created_at;
};

struct OperationContext {
  Timestamp at;
  Identifier organization_id;
  Identifier device_id;
  Identifier actor_id;
};

// Reads the command argument: an object with the three keys (others ignored) or an array of
// three strings in their order.
JsonResult<InitInput> read_init_input(const Json& value);

Result<WorkspaceInfo> create_workspace(Store& store, const InitInput& input);
Result<void> insert_workspace_rows(Transaction& tx, const InitInput& input);
Result<std::optional<WorkspaceInfo>> load_workspace(Store& store);
Result<OperationContext> operation_context(Store& store);
// {id, organization_id, organization_name, device_id, created_at}, in that order, as JSON text.
std::string workspace_view(const WorkspaceInfo& info);

}  // namespace korvanta::store
