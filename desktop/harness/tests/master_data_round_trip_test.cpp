// A customer, its vehicle and an employee made, changed and archived through the built harness
// binary: the answers a front end receives over the wire, line by line.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <string>
#include <vector>

#include "base/json.hpp"
#include "desktop/harness/tests/harness_run.hpp"

namespace korvanta::desktop::harness {
namespace {

using testing::run_harness;
using testing::TempFolder;

// Records are sent with stray blanks and mixed case, and the answers must show them tidied. The
// first run creates a customer twice under one operation id and then an employee, and `ok_of`
// unwraps the answers to get the ids that the second run's requests are built from. There the
// archiving must come before the update, because it raises the customer to version 2 and so makes
// the update's version 1 stale. Raw lines are kept beside the parsed values, so that a replay or
// an error can be compared as exact text.
Json ok_of(const std::string& line) {
  const Json value = testing::line_value(line);
  EXPECT_TRUE(value.contains("ok")) << line;
  return value.contains("ok") ? value["ok"] : Json();
}

constexpr std::string_view kCustomerOp = "0190a0b0-c0d0-7abc-8def-00000000c001";
constexpr std::string_view kVehicleOp = "0190a0b0-c0d0-7abc-8def-00000000c002";
constexpr std::string_view kEmployeeOp = "0190a0b0-c0d0-7abc-8def-00000000c003";

TEST(MasterDataRoundTrip, CreatesChangesAndArchivesOverTheWire) {
  TempFolder folder;
  // `fmt::format` reads a doubled brace as one literal brace and fills only `{}`. The six closing
  // braces thus become three, for the data, the arguments and the request.
  const std::string create_customer = fmt::format(
      R"({{"command":"create_customer","args":{{"opId":"{}","data":{{"kind":"individual","first_name":"Max",)"
      R"("last_name":" Muster","country_code":"de","email":"MAX@X.DE"}}}}}})",
      kCustomerOp);
  // The employee's data is an array whose fields go by position, unlike the customer's named keys.
  const std::string create_employee = fmt::format(
      R"({{"command":"create_employee","args":{{"opId":"{}","data":[null," Huber",null,null,null,null]}}}})", kEmployeeOp);
  // The first pass makes the records; its answers name their ids.
  auto first = run_harness(folder.path(), {
      R"({"command":"initialize_workspace","args":{"input":["Werkstatt","PC","Ina"]}})",
      create_customer,
      create_customer,
      create_employee,
  });
  ASSERT_EQ(first.size(), 4u);
  const Json customer = ok_of(first[1]);
  EXPECT_EQ(first[2], first[1]);  // replayed
  EXPECT_TRUE(first[1].starts_with(R"({"ok":{"id":")")) << first[1];
  // The company name was not sent and is answered as null, and the blank before Muster is gone.
  EXPECT_NE(first[1].find(R"("kind":"individual","company_name":null,"first_name":"Max","last_name":"Muster",)"),
            std::string::npos)
      << first[1];
  EXPECT_EQ(customer["email"], "max@x.de");
  const std::string customer_id = customer["id"];
  const std::string employee_id = ok_of(first[3])["id"];

  // A second start on the same folder: the records are there, and the writes go on.
  auto second = run_harness(folder.path(), {
      create_customer,
      fmt::format(R"({{"command":"create_vehicle","args":{{"opId":"{}","data":{{"make":"VW","customer_id":"{}",)"
                  R"("registration_number":" k-ab  12 ","vin":"wvw-zzz1kz6w000001"}}}}}})",
                  kVehicleOp, customer_id),
      R"({"command":"list_vehicles","args":{"customerId":null}})",
      fmt::format(R"({{"command":"set_customer_archived","args":{{"opId":"{}","id":"{}","version":1,"archived":true}}}})",
                  "0190a0b0-c0d0-7abc-8def-00000000c004", customer_id),
      fmt::format(R"({{"command":"update_customer","args":{{"opId":"{}","id":"{}","version":1,"data":{{"kind":"individual",)"
                  R"("last_name":"M","country_code":"DE"}}}}}})",
                  "0190a0b0-c0d0-7abc-8def-00000000c005", customer_id),
      fmt::format(R"({{"command":"set_employee_archived","args":{{"opId":"{}","id":"{}","version":1,"archived":true}}}})",
                  "0190a0b0-c0d0-7abc-8def-00000000c006", employee_id),
      R"({"command":"list_employees","args":{"includeArchived":false}})",
      R"({"command":"list_customers","args":{"search":"muster","includeArchived":true}})",
      R"({"command":"update_vehicle","args":{"opId":"x","id":"y","version":1,"data":{"make":"VW"}}})",
  });
  ASSERT_EQ(second.size(), 9u);
  // The repeat in a new process gives the first answer again, byte for byte.
  EXPECT_EQ(second[0], first[1]);
  const Json vehicle = ok_of(second[1]);
  // Outer blanks are dropped, the double blank inside becomes one, and the letters are raised: "
  // k-ab  12 " turns into "K-AB 12".
  EXPECT_EQ(vehicle["registration_number"], "K-AB 12");
  // Here the hyphen is removed as well, which leaves 17 characters.
  EXPECT_EQ(vehicle["vin"], "WVWZZZ1KZ6W000001");
  const Json list = ok_of(second[2]);
  ASSERT_EQ(list.size(), 1u);
  // The name is joined from the customer's first and last name as stored, without the stray blank.
  EXPECT_EQ(list[0]["customer_name"], "Max Muster");
  EXPECT_EQ(ok_of(second[3])["version"], 2);
  // The archiving just before took the customer from version 1 to 2, so an update that expects 1
  // is a conflict. The second literal needs the delimiter `x`, because its text holds a closing
  // parenthesis followed by a quote, which would end a plain raw string early.
  EXPECT_EQ(second[4], fmt::format(R"({{"error":{{"code":"customer","fields":[],"kind":"conflict","message":"customer {} )"
                                   R"x(was modified concurrently (expected version 1, current version 2)"}}}})x",
                                   customer_id));
  EXPECT_TRUE(ok_of(second[5])["archived_at"].is_string());
  // The only employee was archived by the request before, and this list leaves archived ones out.
  EXPECT_EQ(second[6], R"({"ok":[]})");
  // The lower-case search finds Muster although the customer is archived. It also shows that the
  // refused update changed nothing, since the last name M would not match.
  EXPECT_EQ(ok_of(second[7]).size(), 1u);
  // Both `x` and `y` are malformed ids, and the operation id is the one reported.
  EXPECT_EQ(second[8], R"({"error":{"code":"invalid_id","fields":[],"kind":"validation","message":"invalid id x"}})");
}

}  // namespace
}  // namespace korvanta::desktop::harness
