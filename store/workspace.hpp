// The one workspace a database describes: its organization, this device and the local owner in
// whose name every change is made; and the operation context every command starts from.
#pragma once

#include <optional>
#include <string>

#include "base/error.hpp"
#include "base/identifier.hpp"
#include "base/timestamp.hpp"
#include "store/rows/connection.hpp"
#include "store/store.hpp"
#include "store/transaction.hpp"

namespace korvanta::store {

// The three names of a new workspace, as core has checked and trimmed them.
struct WorkspaceNames {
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
  friend bool operator==(const WorkspaceInfo&, const WorkspaceInfo&) = default;
};

struct OperationContext {
  Timestamp at;
  Identifier organization_id;
  Identifier device_id;
  Identifier actor_id;
};

// Whether the database holds its workspace already.
Result<bool> workspace_exists(Connection connection);
// The organization, this device, the local owner and the workspace row, all created at `at`; a
// second workspace is refused by the table's constraint (core checks for one first).
Result<WorkspaceInfo> insert_workspace_rows(Transaction& tx, const WorkspaceNames& names, Timestamp at);
// The same rows in a write transaction of their own, at the clock's instant, without the checks of
// the set-up command: for the set-ups of tests and benchmarks, which need a workspace but run no command.
Result<WorkspaceInfo> create_workspace(Store& store, const WorkspaceNames& names);
Result<std::optional<WorkspaceInfo>> load_workspace(Connection connection);
Result<OperationContext> operation_context(Store& store);

}  // namespace korvanta::store
