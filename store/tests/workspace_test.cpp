/*
 * Takes one store from no workspace to a complete one: the context is refused at first, then a
 * single insert supplies the rows that load_workspace, a raw query and operation_context must
 * agree on.
 */
#include "store/workspace.hpp"

#include <gtest/gtest.h>

#include "store/tests/store_fixture.hpp"

namespace korvanta::store {
namespace {

using WorkspaceTest = testing::StoreFixture;

TEST_F(WorkspaceTest, TheRowsShareOneInstantAndTheContextComesFromThem) {
  auto context = operation_context(*store);
  ASSERT_FALSE(context);
  EXPECT_EQ(context.error().message(), "business rule violated: workspace_not_initialized");
  EXPECT_FALSE(workspace_exists(*store).value());

  // The 123 milliseconds would expose a format that cuts the instant to whole seconds, both in the
  // stored text and in the loaded value.
  const Timestamp at = Timestamp::from_millis(1769847300123);  // 2026-01-31T08:15:00.123Z
  auto created = write_transaction(
      *store, [&](Transaction& tx) { return insert_workspace_rows(tx, {"Dellen GmbH", "Werkstatt-PC", "Ana"}, at); });
  ASSERT_TRUE(created) << created.error().message();
  EXPECT_TRUE(workspace_exists(*store).value());
  EXPECT_EQ(load_workspace(*store).value(), std::optional(*created));

  // The inner joins yield a row only if all three ids in the workspace row resolve; columns 0 to 3
  // are the instants.
  auto stmt = store->connection.prepare(
      "SELECT o.created_at, d.registered_at, a.created_at, w.created_at, a.kind "
      "FROM workspace w JOIN organization o ON o.id = w.organization_id JOIN device d ON d.id = w.device_id "
      "JOIN actor a ON a.id = w.local_actor_id");
  ASSERT_TRUE(stmt && *stmt->step());
  for (int i = 0; i < 4; ++i) EXPECT_EQ(stmt->column_text(i), "2026-01-31T08:15:00.123Z");
  EXPECT_EQ(stmt->column_text(4), "local_owner");

  auto ctx = operation_context(*store);
  ASSERT_TRUE(ctx);
  EXPECT_EQ(ctx->organization_id, created->organization_id);
  EXPECT_EQ(ctx->device_id, created->device_id);
  EXPECT_EQ(ctx->actor_id, created->local_actor_id);
}

}  // namespace
}  // namespace korvanta::store
