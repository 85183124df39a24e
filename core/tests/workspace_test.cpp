// Setting up the workspace: its argument, its checks and the rule of one workspace, on a real store.
#include "core/workspace.hpp"

#include <gtest/gtest.h>

#include "store/tests/store_fixture.hpp"

namespace korvanta::core {
namespace {

using WorkspaceSetup = store::testing::StoreFixture;

// SQL cannot bind a table name as a parameter, so it is joined into the text; callers pass fixed
// names. count(*) yields a row even for an empty table.
std::int64_t count(store::Store& store, const char* table) {
  auto stmt = store.connection.prepare(std::string("SELECT count(*) FROM ") + table);
  EXPECT_TRUE(stmt && *stmt->step());
  return stmt->column_int64(0);
}

Result<store::WorkspaceInfo> create(store::Store& store, const InitInput& input) {
  return store::write_transaction(store, [&](store::Transaction& tx) { return workspace_create(tx, input); });
}

// The first case leaves three names empty after trimming and expects three errors in input order;
// the others show that a filled name adds none.
TEST_F(WorkspaceSetup, EmptyNamesAreRequiredInOrderAndNothingIsWritten) {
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
    auto created = create(*store, c.input);
    ASSERT_FALSE(created);
    ASSERT_EQ(created.error().kind(), ErrorKind::Validation);
    EXPECT_EQ(created.error().get_if<CoreError::Validation>()->fields, c.errors);
  }
  // Checked after the loop, so a row left by one of the refused attempts would be seen here.
  EXPECT_EQ(count(*store, "organization"), 0);
  EXPECT_EQ(count(*store, "workspace"), 0);
}

TEST_F(WorkspaceSetup, TrimsTheNamesAnswersTheViewAndRefusesASecondWorkspace) {
  // The names carry different white space; U+2003 is trimmed only by a Unicode-aware rule.
  auto created = create(*store, {"  Dellen GmbH ", "\u2003Werkstatt-PC", "Ana Horvat\t"});
  ASSERT_TRUE(created) << created.error().message();
  EXPECT_EQ(created->organization_name, "Dellen GmbH");
  // The answered view has neither the device's nor the owner's name, so both are read from the
  // tables the workspace row points to.
  auto stmt = store->connection.prepare(
      "SELECT a.display_name, d.display_name FROM workspace w JOIN device d ON d.id = w.device_id "
      "JOIN actor a ON a.id = w.local_actor_id");
  ASSERT_TRUE(stmt && *stmt->step());
  EXPECT_EQ(stmt->column_text(0), "Ana Horvat");
  EXPECT_EQ(stmt->column_text(1), "Werkstatt-PC");
  // What the call answered must equal what a later load finds.
  EXPECT_EQ(store::load_workspace(*store).value(), std::optional(*created));

  EXPECT_EQ(workspace_text(*created),
            "{\"id\":\"" + uuid_string(created->id) + "\",\"organization_id\":\"" +
                uuid_string(created->organization_id) + "\",\"organization_name\":\"Dellen GmbH\",\"device_id\":\"" +
                uuid_string(created->device_id) + "\",\"created_at\":\"" + fmt_timestamp(created->created_at) + "\"}");

  // Valid names, so only the rule of one workspace can refuse them.
  auto again = create(*store, {"Other", "PC", "Bob"});
  ASSERT_FALSE(again);
  EXPECT_EQ(again.error().message(), "business rule violated: workspace_already_initialized");
  // Still one: the refused attempt left no second organization.
  EXPECT_EQ(count(*store, "organization"), 1);
}

TEST(InitInputReader, ObjectAndArrayForms) {
  struct Case {
    const char* json;
    std::string error;  // empty: accepted
  };
  // The object form ignores unknown keys, while the array form goes by position and needs exactly
  // three elements.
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
    // The texts are well-formed JSON, so a refusal here comes from read_init_input and not from
    // the parser.
    auto input = from_json_value<InitInput>(*value, read_init_input);
    if (c.error.empty()) {
      ASSERT_TRUE(input) << c.json << ": " << input.error().text();
      // Both accepted forms must fill the fields alike, so they share these expectations.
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
}  // namespace korvanta::core
