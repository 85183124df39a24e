// The statistics command through the real dispatcher table: the order of its refusals and the
// figures of a workspace read from the store.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <string>

#include "base/identifier.hpp"
#include "base/timestamp.hpp"
#include "desktop/tests/test_support.hpp"

namespace korvanta::desktop {
namespace {

std::string op() { return uuid_string(new_id()); }

class StatisticsCommand : public CommandTest {
 protected:
  void SetUp() override { open_state(); }
};

TEST_F(StatisticsCommand, RefusesInTheOrderStoreWorkspaceFromToPeriod) {
  EXPECT_EQ(call("statistics", {{"from", "x"}, {"to", "y"}}),
            error_of("rule", "workspace_not_initialized", "business rule violated: workspace_not_initialized"));
  ASSERT_TRUE(call_text("initialize_workspace", R"({"input":["Dellen-Werkstatt","PC","Ina"]})").starts_with("ok "));
  EXPECT_EQ(call("statistics", {{"from", "2025-02-30"}, {"to", "nie"}}),
            error_of("validation", "invalid_date", "2025-02-30"));
  EXPECT_EQ(call("statistics", {{"from", "2025-01-31"}, {"to", "nie"}}), error_of("validation", "invalid_date", "nie"));
  EXPECT_EQ(call("statistics", {{"from", "2025-02-01"}, {"to", "2025-01-31"}}),
            error_of("validation", "invalid_period", "from is after to"));
  EXPECT_TRUE(call("statistics", {{"from", "2025-01-31"}, {"to", "2025-01-31"}}).starts_with(R"(ok {"from":"2025-01-31")"));

  state_->lock_store().close();
  EXPECT_EQ(call("statistics", {{"from", "x"}, {"to", "y"}}),
            error_of("unavailable", "database_unavailable", "database is not open"));
}

TEST_F(StatisticsCommand, CountsTheVehiclesTakenInByTheirUtcDateUnderTheirCustomer) {
  ASSERT_TRUE(call_text("initialize_workspace", R"({"input":["Dellen-Werkstatt","PC","Ina"]})").starts_with("ok "));
  const Json customer = ok("create_customer", {{"opId", op()},
                                               {"data", {{"kind", "individual"}, {"first_name", "Eva"},
                                                         {"last_name", "Berg"}, {"country_code", "DE"}}}});
  ok("create_vehicle", {{"opId", op()}, {"data", {{"make", "VW"}, {"customer_id", customer["id"]}}}});
  ok("create_vehicle", {{"opId", op()}, {"data", {{"make", "BMW"}}}});
  const Json archived = ok("create_vehicle", {{"opId", op()}, {"data", {{"make", "Audi"}}}});
  ok("set_vehicle_archived", {{"opId", op()}, {"id", archived["id"]}, {"version", 1}, {"archived", true}});

  const std::string today = fmt_date(timestamp_date(now_millis()));
  const Json report = ok("statistics", {{"from", today}, {"to", today}});
  EXPECT_EQ(report["vehicles_by_customer"], parsed(R"([{"label":"Eva Berg","count":1},{"label":"Ohne Kunde","count":1}])"));
  EXPECT_EQ(report["total_net"], 0);
  ASSERT_EQ(report["by_month"].size(), 1u);
  EXPECT_EQ(report["by_month"][0]["month"], today.substr(0, 7));
}

}  // namespace
}  // namespace korvanta::desktop
