#include "store/workspace.hpp"

#include <gtest/gtest.h>

#include "store/tests/store_fixture.hpp"

namespace korvanta::store {
namespace {

using WorkspaceTest = testing::StoreFixture;

std::int64_t count(Store& store, const char* table) {
  auto stmt = store.connection.prepare(std::string("SELECT count(*) FROM ") + table);
  EXPECT_TRUE(stmt && *stmt->step());
  return stmt->column_int64(0);
}

TEST_F(WorkspaceTest, EmptyNamesAreRequiredInOrderAndNothingIsWritten) {
  struct Case {
    InitInput input;
    FieldErrors errors;
  };
  const Case cases[] = {
      {{"", " ", "\u00a0\t"},
       {{"organization_name", "required"}, {"device_name", "required"}, {"owner_display_name", "required"}}},
      {{"Dellen GmbH", "", "Ana"}, {{"device_name", "required"}}},
      {{"  ", "PC", "Ana"}, {{"organization_name", "required"}}},
  };
  for (const auto& c : cases) {
    auto created = create_workspace(*store, c.input);
    ASSERT_FALSE(created);
    ASSERT_EQ(created.error().kind(), ErrorKind::Validation);
    EXPECT_EQ(created.error().get_if<CoreError::Validation>()->fields, c.errors);
  }
  EXPECT_EQ(count(*store, "organization"), 0);
  EXPECT_EQ(count(*store, "workspace"), 0);
}

TEST_F(WorkspaceTest, CreatesOneWorkspaceWithTrimmedNamesAndOneInstant) {
  auto context = operation_context(*store);
  ASSERT_FALSE(context);
  EXPECT_EQ(context.error().message(), "business rule violated: workspace_not_initialized");

  auto created = create_workspace(*store, {"  Dellen GmbH ", "\u2003Werkstatt-PC", "Ana Horvat\t"});
  ASSERT_TRUE(created) << created.error().message();
  EXPECT_EQ(created->organization_name, "Dellen GmbH");

  auto stmt = store->connection.prepare(
      "SELECT o.created_at, d.registered_at, a.created_at, w.created_at, a.kind, a.display_name, d.display_name "
      "FROM workspace w JOIN organization o ON o.id = w.organization_id JOIN device d ON d.id = w.device_id "
      "JOIN actor a ON a.id = w.local_actor_id");
  ASSERT_TRUE(stmt && *stmt->step());
  const std::string at(stmt->column_text(0));
  EXPECT_EQ(at, fmt_timestamp(created->created_at));
  for (int i = 1; i < 4; ++i) EXPECT_EQ(stmt->column_text(i), at);
  EXPECT_EQ(stmt->column_text(4), "local_owner");
  EXPECT_EQ(stmt->column_text(5), "Ana Horvat");
  EXPECT_EQ(stmt->column_text(6), "Werkstatt-PC");

  EXPECT_EQ(workspace_view(*created),
            "{\"id\":\"" + uuid_string(created->id) + "\",\"organization_id\":\"" +
                uuid_string(created->organization_id) + "\",\"organization_name\":\"Dellen GmbH\",\"device_id\":\"" +
                uuid_string(created->device_id) + "\",\"created_at\":\"" + at + "\"}");

  auto again = create_workspace(*store, {"Other", "PC", "Bob"});
  ASSERT_FALSE(again);
  EXPECT_EQ(again.error().message(), "business rule violated: workspace_already_initialized");
  EXPECT_EQ(count(*store, "organization"), 1);

  auto ctx = operation_context(*store);
  ASSERT_TRUE(ctx);
  EXPECT_EQ(ctx->organization_id, created->organization_id);
  EXPECT_EQ(ctx->device_id, created->device_id);
  EXPECT_EQ(ctx->actor_id, created->local_actor_id);
  EXPECT_EQ(ctx->at.millis % 1, 0);
}

TEST(InitInputReader, ObjectAndArrayForms) {
  struct Case {
    const char* json;
    std::string error;  // empty: accepted
  };
  const Case cases[] = {
      {R"({"organization_name":"O","device_name":"D","owner_display_name":"A","extra":1})", ""},
      {R"(["O","D","A"])", ""},
      {R"({"organization_name":"O","owner_display_name":"A"})", "missing field `device_name`"},
      {R"(["O","D"])", "invalid length 2, expected struct InitInput with 3 elements"},
      {R"(["O","D","A","X"])", "invalid length 4, expected fewer elements in array"},
      {R"({"organization_name":1,"device_name":"D","owner_display_name":"A"})",
       "invalid type: integer `1`, expected a string"},
  };
  for (const auto& c : cases) {
    auto value = parse_json(c.json);
    ASSERT_TRUE(value);
    auto input = read_init_input(*value);
    if (c.error.empty()) {
      ASSERT_TRUE(input) << c.json << ": " << input.error().text();
      EXPECT_EQ(input->organization_name, "O");
      EXPECT_EQ(input->device_name, "D");
      EXPECT_EQ(input->owner_display_name, "A");
    } else {
      ASSERT_FALSE(input) << c.json;
      EXPECT_EQ(input.error().text(), c.error) << c.json;
    }
  }
}

}  // namespace
}  // namespace korvanta::store
