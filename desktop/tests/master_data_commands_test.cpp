// The customer, vehicle and employee commands through the real dispatcher table, on a database in
// a folder of the test's own: arguments, answers with their exact key order, and every error text.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <string>
#include <vector>

#include "base/identifier.hpp"
#include "desktop/tests/test_support.hpp"
#include "store/records/job.hpp"
#include "store/rows/record_row.hpp"
#include "store/workspace.hpp"

namespace korvanta::desktop {
namespace {

// Each test starts with an open workspace. The commands run through call, ok and error of the base
// fixture, while job() supplies the jobs that the archive rules and the detail views depend on.
class MasterDataCommands : public CommandTest {
 protected:
  void SetUp() override {
    open_workspace();
  }

  // A fresh id on each call, so every write counts as an operation of its own. A test that wants
  // to repeat an operation must keep the id in a variable. Some tests also use it as a valid id
  // that matches no record.
  static std::string op() { return uuid_string(new_id()); }

  // A job row of the workspace, straight into the table.
  void job(const std::string& customer_id, std::optional<std::string> vehicle_id, std::string_view status,
           std::string number) {
    // The guard is held until the helper returns, so the context and the insert see the same
    // store. A failed ASSERT in here ends this helper, not the test that called it.
    auto guard = state_->lock_store();
    auto context = store::operation_context(guard.store());
    ASSERT_TRUE(context);
    store::Job row;
    row.id = new_id();
    row.organization_id = context->organization_id;
    row.job_number = std::move(number);
    // The status must be one that parse_job_status knows and customer_id a well-formed id, since
    // both results are dereferenced directly. Writing the status into the row lets a job start out
    // as bezahlt or storniert without passing through the transitions.
    row.status = *store::parse_job_status(status);
    row.data.customer_id = *parse_identifier(customer_id);
    if (vehicle_id) row.data.vehicle_id = parse_identifier(*vehicle_id);
    row.meta = new_record_meta(context->at, context->actor_id);
    auto written = store::write_transaction(guard.store(), [&](store::Transaction& tx) { return store::insert_row(tx, row); });
    ASSERT_TRUE(written) << written.error().message();
  }
};

// Scans the text by hand because comparing parsed Json values does not tell whether the keys came
// in the right order. It tracks nesting depth and whether a key is due. For
// {"a":{"b":1},"c":[2,3]} it returns a and c: b is read at depth 2, and the comma inside the array
// does not announce a key. The text must be well-formed JSON and start at the object, so callers
// cut off the "ok " prefix first.
std::vector<std::string> keys_in_order(std::string_view text) {
  // The keys of the outermost object, in the order the text writes them.
  std::vector<std::string> keys;
  int depth = 0;
  bool in_string = false;
  std::string current;
  // Tells a key from a string value at the same depth. It is set by the opening brace and by each
  // comma at depth 1, and cleared once a key is taken, so in "a":"x" the x is passed over.
  bool expect_key = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    // Inside a string, braces, brackets and commas are plain text and must not touch the depth.
    if (in_string) {
      if (c == '\\') {
        // Takes the character after the backslash as it stands and steps over it, so an escaped
        // quote does not end the string.
        current += text[++i];
      } else if (c == '"') {
        in_string = false;
        if (depth == 1 && expect_key) {
          keys.push_back(current);
          expect_key = false;
        }
      } else {
        current += c;
      }
      continue;
    }
    if (c == '"') {
      in_string = true;
      current.clear();
    } else if (c == '{' || c == '[') {
      ++depth;
      // Only the outermost opening announces a key. Nested objects and arrays raise the depth and
      // are otherwise skipped.
      if (depth == 1) expect_key = true;
    } else if (c == '}' || c == ']') {
      --depth;
    } else if (c == ',' && depth == 1) {
      expect_key = true;
    }
  }
  return keys;
}

// Customer, vehicle and employee answers carry these after their own fields, in this order.
const std::vector<std::string> kMetaKeys = {"version", "created_at", "updated_at", "created_by", "updated_by", "archived_at"};

// Takes the list by value, so the append works on a copy and the caller's list stays as it was.
std::vector<std::string> with_meta(std::vector<std::string> keys) {
  keys.insert(keys.end(), kMetaKeys.begin(), kMetaKeys.end());
  return keys;
}

// ---- Customers ------------------------------------------------------------------------------

TEST_F(MasterDataCommands, CustomerFlow) {
  // Kept in a variable because the same operation id is sent three times: first, unchanged, and
  // with different data.
  const std::string create_op = op();
  const Json create = {{"opId", create_op},
                       {"data", {{"kind", "individual"}, {"first_name", " Max"}, {"last_name", "Muster "}, {"country_code", ""},
                                 {"email", " MAX@Example.de"}}}};
  // The raw answer is kept because both the key order and the repeated call are checked against
  // the text itself.
  const std::string created = call("create_customer", create);
  ASSERT_TRUE(created.starts_with("ok ")) << created;
  EXPECT_EQ(keys_in_order(created.substr(3)),
            with_meta({"id", "organization_id", "kind", "company_name", "first_name", "last_name", "street", "postal_code",
                       "city", "country_code", "email", "phone", "vat_id", "notes"}));
  const Json customer = *parse_json(created.substr(3));
  EXPECT_EQ(customer["first_name"], "Max");
  // An empty country code becomes DE. Leaving the field out is a different case and is refused as
  // a missing field, as the argument test below shows.
  EXPECT_EQ(customer["country_code"], "DE");
  EXPECT_EQ(customer["email"], "max@example.de");
  EXPECT_EQ(customer["version"], 1);
  EXPECT_TRUE(customer["archived_at"].is_null());
  const std::string id = customer["id"];

  // The same call again answers the same text and writes nothing.
  EXPECT_EQ(call("create_customer", create), created);
  // One creation writes one customer, one audit entry and one outbox entry. The counts stay at 1
  // after the repeat, so the second answer did not come from a second write.
  EXPECT_EQ(count("customer"), 1);
  EXPECT_EQ(count("audit_log"), 1);
  EXPECT_EQ(count("sync_outbox"), 1);
  // "Muster " and "Muster" would be stored as the same name, yet the call is refused: the
  // operation is compared by the request as sent, not by the tidied values.
  Json changed = create;
  changed["data"]["last_name"] = "Muster";
  EXPECT_EQ(error("create_customer", changed),
            Json({{"kind", "rule"}, {"code", "idempotency_mismatch"}, {"fields", Json::array()},
                  {"message", fmt::format("operation {} was already applied with a different request", create_op)}}));

  // The array form reads like the object form.
  const Json business = ok("create_customer", {{"opId", op()},
                                               {"data", {"business", "Dellen AG", nullptr, nullptr, "Hauptstr. 1", "50667",
                                                         "Köln", "de", nullptr, nullptr, "de 123 456 789", nullptr}}});
  // Blanks are removed and letters raised: "de 123 456 789" becomes DE123456789.
  EXPECT_EQ(business["vat_id"], "DE123456789");

  EXPECT_EQ(ok("list_customers", {{"includeArchived", false}}).size(), 2u);
  // The search text is trimmed and matched without regard to case, here against the city of the
  // business customer.
  const Json found = ok("list_customers", {{"search", " köln "}, {"includeArchived", false}});
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0]["company_name"], "Dellen AG");
  // A search of nothing but blanks filters nothing.
  EXPECT_EQ(ok("list_customers", {{"search", "   "}, {"includeArchived", false}}).size(), 2u);
  // A percent sign is searched for literally. As a wildcard it would have matched both customers
  // instead of none.
  EXPECT_EQ(ok("list_customers", {{"search", "%"}, {"includeArchived", false}}).size(), 0u);

  // Update: stale version, then the right one.
  EXPECT_EQ(error("update_customer", {{"opId", op()}, {"id", id}, {"version", 2}, {"data", create["data"]}}),
            Json({{"kind", "conflict"}, {"code", "customer"}, {"fields", Json::array()},
                  {"message", fmt::format("customer {} was modified concurrently (expected version 2, current version 1)", id)}}));
  // The refused update left version 1 in place. This one sends no first_name, and since the data
  // is replaced as a whole, the stored "Max" becomes null.
  const Json updated = ok("update_customer", {{"opId", op()}, {"id", id}, {"version", 1},
                                              {"data", {{"kind", "individual"}, {"last_name", "Muster"}, {"country_code", "AT"}}}});
  EXPECT_EQ(updated["version"], 2);
  EXPECT_TRUE(updated["first_name"].is_null());

  // Archiving with an open job is refused; once the job is paid it passes.
  job(id, std::nullopt, "in_bearbeitung", "A-00001");
  // Version 2 is current after the update, so the refusal is due to the open job alone.
  EXPECT_EQ(error("set_customer_archived", {{"opId", op()}, {"id", id}, {"version", 2}, {"archived", true}}),
            Json({{"kind", "rule"}, {"code", "customer_has_open_jobs"}, {"fields", Json::array()},
                  {"message", "business rule violated: customer_has_open_jobs"}}));
  // This customer has no jobs, so archiving passes and raises its version from 1 to 2.
  const Json archived_business = ok("set_customer_archived", {{"opId", op()}, {"id", business["id"]}, {"version", 1}, {"archived", true}});
  EXPECT_TRUE(archived_business["archived_at"].is_string());
  EXPECT_EQ(ok("list_customers", {{"includeArchived", false}}).size(), 1u);
  EXPECT_EQ(ok("list_customers", {{"includeArchived", true}}).size(), 2u);
  // The version sent is the current one, so the answer is the rule about archived customers and
  // not a conflict.
  EXPECT_EQ(error("update_customer", {{"opId", op()}, {"id", business["id"]}, {"version", 2}, {"data", create["data"]}})["code"],
            "customer_archived");
}

TEST_F(MasterDataCommands, CustomerDetailHoldsActiveVehiclesAndEveryJob) {
  const Json customer = ok("create_customer", {{"opId", op()}, {"data", {{"kind", "individual"}, {"last_name", "M"}, {"country_code", "DE"}}}});
  const std::string id = customer["id"];
  const Json golf = ok("create_vehicle", {{"opId", op()}, {"data", {{"make", "VW"}, {"registration_number", "k-ab 1"}, {"customer_id", id}}}});
  const Json polo = ok("create_vehicle", {{"opId", op()}, {"data", {{"make", "VW"}, {"customer_id", id}}}});
  // Archived before the detail is read, so that only the other vehicle is left in it.
  ok("set_vehicle_archived", {{"opId", op()}, {"id", polo["id"]}, {"version", 1}, {"archived", true}});
  // One job is paid and has no vehicle, the other is open and has one. Both must appear, as the
  // job list of a customer depends on neither.
  job(id, std::nullopt, "bezahlt", "A-00001");
  job(id, std::string(golf["id"]), "anfrage", "A-00002");

  const std::string answer = call("get_customer", {{"id", id}});
  ASSERT_TRUE(answer.starts_with("ok ")) << answer;
  EXPECT_EQ(keys_in_order(answer.substr(3)), (std::vector<std::string>{"customer", "vehicles", "jobs"}));
  const Json detail = *parse_json(answer.substr(3));
  // Adding vehicles and jobs did not change the customer: its record equals the answer given at
  // creation, version and times included.
  EXPECT_EQ(detail["customer"], customer);
  ASSERT_EQ(detail["vehicles"].size(), 1u);
  EXPECT_EQ(detail["vehicles"][0], golf);
  ASSERT_EQ(detail["jobs"].size(), 2u);
  // Jobs are listed from the highest number down.
  EXPECT_EQ(detail["jobs"][0]["job_number"], "A-00002");
  EXPECT_EQ(detail["jobs"][1]["job_number"], "A-00001");

  // A read of an unknown id answers without the id in the message. The writes do include it, as in
  // "vehicle {} not found" further down.
  EXPECT_EQ(call("get_customer", {{"id", uuid_string(new_id())}}),
            R"(error {"code":"customer","fields":[],"kind":"not_found","message":"customer not found"})");
}

TEST_F(MasterDataCommands, ArgumentsAndIdentifiersAreCheckedBeforeTheCommandRuns) {
  // Valid customer data, so that a case using it can fail only on its other arguments.
  const Json data = {{"kind", "individual"}, {"last_name", "M"}, {"country_code", "DE"}};
  // Each call runs while the table is built, and the loop below just compares. 9223372036854775808
  // is 2^63, one more than an i64 holds, and 2.0 is refused as a floating point number despite its
  // whole value. With two bad ids the operation id is reported first. An empty customerId counts
  // as a bad id, while null means no filter in the vehicle test. Arrays must have the exact number
  // of elements. The last case decodes well and then fails validation, which reports all four bad
  // fields at once.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {call("list_customers", Json::object()),
       R"(error "invalid args `includeArchived` for command `list_customers`: command list_customers missing required key includeArchived")"},
      {call("update_customer", {{"opId", op()}, {"id", op()}, {"version", 9223372036854775808u}, {"data", data}}),
       R"(error "invalid args `version` for command `update_customer`: invalid value: integer `9223372036854775808`, expected i64")"},
      {call("update_customer", {{"opId", op()}, {"id", op()}, {"version", 2.0}, {"data", data}}),
       R"(error "invalid args `version` for command `update_customer`: invalid type: floating point `2.0`, expected i64")"},
      {call("update_customer", {{"opId", "x"}, {"id", "y"}, {"version", 1}, {"data", data}}),
       R"(error {"code":"invalid_id","fields":[],"kind":"validation","message":"invalid id x"})"},
      {call("update_vehicle", {{"opId", op()}, {"id", "y"}, {"version", 1}, {"data", {{"make", "VW"}}}}),
       R"(error {"code":"invalid_id","fields":[],"kind":"validation","message":"invalid id y"})"},
      {call("list_vehicles", {{"customerId", ""}}),
       R"(error {"code":"invalid_id","fields":[],"kind":"validation","message":"invalid id "})"},
      {call("create_customer", {{"opId", op()}, {"data", {"individual", nullptr, nullptr, "M", nullptr, nullptr, nullptr, "DE", nullptr, nullptr, nullptr}}}),
       R"(error "invalid args `data` for command `create_customer`: invalid length 11, expected struct CustomerData with 12 elements")"},
      {call("create_customer", {{"opId", op()}, {"data", {{"kind", "individual"}}}}),
       R"(error "invalid args `data` for command `create_customer`: missing field `country_code`")"},
      {call("create_customer", {{"opId", op()}, {"data", nullptr}}),
       R"(error "invalid args `data` for command `create_customer`: invalid type: null, expected struct CustomerData")"},
      {call("create_employee", {{"opId", op()}, {"data", {nullptr, "Huber", nullptr, nullptr, nullptr}}}),
       R"(error "invalid args `data` for command `create_employee`: invalid length 5, expected struct EmployeeData with 6 elements")"},
      {call("create_vehicle", {{"opId", op()}, {"data", {{"make", "VW"}, {"mileage_km", -1}}}}),
       R"(error "invalid args `data` for command `create_vehicle`: invalid value: integer `-1`, expected u32")"},
      {call("set_employee_archived", {{"opId", op()}, {"id", op()}, {"version", 1}, {"archived", 1}}),
       R"(error "invalid args `archived` for command `set_employee_archived`: invalid type: integer `1`, expected a boolean")"},
      {call("create_customer", {{"opId", op()}, {"data", {{"kind", "business"}, {"country_code", "D"}, {"email", "nomail"}, {"vat_id", "D"}}}}),
       R"(error {"code":"validation_failed","fields":[{"code":"required","field":"company_name"},{"code":"invalid","field":"country_code"},)"
       R"({"code":"invalid","field":"email"},{"code":"invalid","field":"vat_id"}],"kind":"validation",)"
       R"("message":"validation failed: company_name: required, country_code: invalid, email: invalid, vat_id: invalid"})"},
  };
  for (const auto& [answer, expected] : cases) EXPECT_EQ(answer, expected);
  // None of the refused calls may leave its operation id behind, not even the one that got as far
  // as validation.
  EXPECT_EQ(count("applied_operation"), 0);
}

// ---- Vehicles -------------------------------------------------------------------------------

TEST_F(MasterDataCommands, VehicleFlow) {
  const Json customer = ok("create_customer", {{"opId", op()},
                                               {"data", {{"kind", "individual"}, {"first_name", "Max"}, {"last_name", "Muster"}, {"country_code", "DE"}}}});
  const std::string customer_id = customer["id"];
  const std::string create_op = op();
  // In the array form the position decides the field, in the order of the vehicle's own keys in
  // the answer: customer_id, make, model, variant, registration_number, vin, first_registration,
  // color, mileage_km, notes.
  const Json create = {{"opId", create_op},
                       {"data", {customer_id, " VW ", "Golf", nullptr, " m-ab  123 ", "wvw-zzz 1kz 6w000001", "2021-03-04", nullptr, 12000, nullptr}}};
  const std::string created = call("create_vehicle", create);
  ASSERT_TRUE(created.starts_with("ok ")) << created;
  EXPECT_EQ(keys_in_order(created.substr(3)),
            with_meta({"id", "organization_id", "customer_id", "make", "model", "variant", "registration_number", "vin",
                       "first_registration", "color", "mileage_km", "notes"}));
  const Json vehicle = *parse_json(created.substr(3));
  EXPECT_EQ(vehicle["make"], "VW");
  // Trimmed, raised to capitals, and the double blank reduced to one: " m-ab  123 " becomes "M-AB
  // 123". The hyphen stays.
  EXPECT_EQ(vehicle["registration_number"], "M-AB 123");
  // In a VIN both hyphens and blanks are dropped, which leaves 17 characters.
  EXPECT_EQ(vehicle["vin"], "WVWZZZ1KZ6W000001");
  EXPECT_EQ(call("create_vehicle", create), created);
  const std::string id = vehicle["id"];
  // A vehicle may exist without a customer. Its customer_name in the list is then null.
  const Json loose = ok("create_vehicle", {{"opId", op()}, {"data", {{"make", "Audi"}}}});

  const std::string listed = call("list_vehicles", Json::object());
  ASSERT_TRUE(listed.starts_with("ok [")) << listed;
  const Json list = *parse_json(listed.substr(3));
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0]["make"], "Audi");  // no registration number sorts first
  EXPECT_TRUE(list[0]["customer_name"].is_null());
  EXPECT_EQ(list[1]["customer_name"], "Max Muster");
  // The customer filter and the search apply together, and "m-ab" finds the number stored in
  // capitals.
  EXPECT_EQ(ok("list_vehicles", {{"customerId", customer_id}, {"search", "m-ab"}}).size(), 1u);
  // Null for either filter means the same as leaving it out.
  EXPECT_EQ(ok("list_vehicles", {{"customerId", nullptr}, {"search", nullptr}}).size(), 2u);
  EXPECT_EQ(ok("list_vehicles", {{"search", "%"}}).size(), 0u);

  // Two jobs go to the first vehicle and one, already paid, to the other. This decides both which
  // jobs the detail shows and which vehicle can be archived.
  job(customer_id, id, "abgeschlossen", "A-00001");
  job(customer_id, std::string(loose["id"]), "bezahlt", "A-00002");
  job(customer_id, id, "storniert", "A-00003");
  const std::string detail_text = call("get_vehicle", {{"id", id}});
  ASSERT_TRUE(detail_text.starts_with("ok ")) << detail_text;
  // The detail is flat: the vehicle's own keys come first, as in the create answer, followed by
  // customer_name and jobs.
  std::vector<std::string> detail_keys = with_meta({"id", "organization_id", "customer_id", "make", "model", "variant",
                                                    "registration_number", "vin", "first_registration", "color", "mileage_km", "notes"});
  detail_keys.push_back("customer_name");
  detail_keys.push_back("jobs");
  EXPECT_EQ(keys_in_order(detail_text.substr(3)), detail_keys);
  const Json detail = *parse_json(detail_text.substr(3));
  EXPECT_EQ(detail["customer_name"], "Max Muster");
  // A-00002 belongs to the other vehicle and is absent. The cancelled job is still listed.
  ASSERT_EQ(detail["jobs"].size(), 2u);
  EXPECT_EQ(detail["jobs"][0]["job_number"], "A-00003");
  EXPECT_EQ(detail["jobs"][1]["job_number"], "A-00001");
  EXPECT_EQ(detail["jobs"][1]["customer_name"], "Max Muster");

  // With one job at abgeschlossen and one at storniert the vehicle cannot be archived. The other
  // vehicle, whose only job is bezahlt, can be, further down.
  EXPECT_EQ(error("set_vehicle_archived", {{"opId", op()}, {"id", id}, {"version", 1}, {"archived", true}})["code"],
            "vehicle_has_open_jobs");
  // Setting archived to false on a vehicle that is not archived still counts as a write and raises
  // the version, so the later call has to send version 2.
  const Json archived = ok("set_vehicle_archived", {{"opId", op()}, {"id", loose["id"]}, {"version", 1}, {"archived", false}});
  EXPECT_EQ(archived["version"], 2);
  // Both bad fields come back in one answer. The refused archiving left the vehicle at version 1.
  EXPECT_EQ(error("update_vehicle", {{"opId", op()}, {"id", id}, {"version", 1}, {"data", {{"make", ""}, {"vin", "ABC"}}}}),
            Json({{"kind", "validation"}, {"code", "validation_failed"},
                  {"fields", {{{"field", "make"}, {"code", "required"}}, {{"field", "vin"}, {"code", "invalid"}}}},
                  {"message", "validation failed: make: required, vin: invalid"}}));
  const std::string unknown = uuid_string(new_id());
  EXPECT_EQ(error("update_vehicle", {{"opId", op()}, {"id", unknown}, {"version", 1}, {"data", {{"make", "VW"}}}})["message"],
            fmt::format("vehicle {} not found", unknown));
  EXPECT_EQ(call("get_vehicle", {{"id", unknown}}),
            R"(error {"code":"vehicle","fields":[],"kind":"not_found","message":"vehicle not found"})");

  // Archived vehicles leave the list but stay readable.
  ok("set_vehicle_archived", {{"opId", op()}, {"id", loose["id"]}, {"version", 2}, {"archived", true}});
  EXPECT_EQ(ok("list_vehicles", Json::object()).size(), 1u);
  EXPECT_TRUE(ok("get_vehicle", {{"id", loose["id"]}})["archived_at"].is_string());
  // The customer a vehicle refers to must exist. The error names the customer's id, not the
  // vehicle's.
  EXPECT_EQ(error("create_vehicle", {{"opId", op()}, {"data", {{"make", "VW"}, {"customer_id", unknown}}}})["message"],
            fmt::format("customer {} not found", unknown));
}

// ---- Employees ------------------------------------------------------------------------------

TEST_F(MasterDataCommands, EmployeeFlow) {
  // The role contains both a percent sign and an underscore for the search check below.
  const std::string created = call("create_employee", {{"opId", op()}, {"data", {{"last_name", " Huber "}, {"first_name", "Anna"}, {"role", "50%_Meister"}}}});
  ASSERT_TRUE(created.starts_with("ok ")) << created;
  EXPECT_EQ(keys_in_order(created.substr(3)),
            with_meta({"id", "organization_id", "first_name", "last_name", "role", "email", "phone", "notes"}));
  const Json anna = *parse_json(created.substr(3));
  EXPECT_EQ(anna["last_name"], "Huber");
  // The array form with a null first name, which the sort order below depends on.
  const Json bert = ok("create_employee", {{"opId", op()}, {"data", {nullptr, "Huber", "Lackierer", nullptr, nullptr, nullptr}}});

  // Same last name: the one without first name first.
  const Json all = ok("list_employees", {{"includeArchived", false}});
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(all[0]["id"], bert["id"]);
  // Both characters are taken literally, so only the role "50%_Meister" matches. As wildcards they
  // would have matched any non-empty text and found both employees.
  EXPECT_EQ(ok("list_employees", {{"search", "%_"}, {"includeArchived", false}}).size(), 1u);
  EXPECT_EQ(ok("list_employees", {{"search", " "}, {"includeArchived", false}}).size(), 2u);

  const Json archived = ok("set_employee_archived", {{"opId", op()}, {"id", anna["id"]}, {"version", 1}, {"archived", true}});
  EXPECT_EQ(archived["version"], 2);
  EXPECT_EQ(ok("list_employees", {{"includeArchived", false}}).size(), 1u);
  EXPECT_EQ(ok("list_employees", {{"includeArchived", true}}).size(), 2u);
  // The version is current, so the archived rule answers.
  EXPECT_EQ(error("update_employee", {{"opId", op()}, {"id", anna["id"]}, {"version", 2}, {"data", {{"last_name", "H"}}}})["code"],
            "employee_archived");
  // Now the version is stale as well, and the conflict comes first: its code is the name of the
  // record, not employee_archived.
  EXPECT_EQ(error("update_employee", {{"opId", op()}, {"id", anna["id"]}, {"version", 1}, {"data", {{"last_name", "H"}}}})["code"],
            "employee");
  // An archived employee can be brought back, which raises the version to 3 and makes the update
  // below possible.
  ok("set_employee_archived", {{"opId", op()}, {"id", anna["id"]}, {"version", 2}, {"archived", false}});
  const Json updated = ok("update_employee", {{"opId", op()}, {"id", anna["id"]}, {"version", 3}, {"data", {{"last_name", "Huber-Lang"}}}});
  EXPECT_EQ(updated["last_name"], "Huber-Lang");
  EXPECT_TRUE(updated["first_name"].is_null());
}

// ---- The frame ------------------------------------------------------------------------------

TEST_F(MasterDataCommands, WithoutADatabaseEveryCommandAnswersUnavailable) {
  close_database(*state_);
  // One id fills every id argument. It is well formed, and the data blocks below are valid, so
  // nothing but the closed database can cause the refusal.
  const std::string id = op();
  const Json customer = {{"kind", "individual"}, {"last_name", "M"}, {"country_code", "DE"}};
  const Json vehicle = {{"make", "VW"}};
  const Json employee = {{"last_name", "H"}};
  const std::vector<std::pair<std::string, Json>> calls = {
      {"list_customers", {{"includeArchived", false}}},
      {"get_customer", {{"id", id}}},
      {"create_customer", {{"opId", id}, {"data", customer}}},
      {"update_customer", {{"opId", id}, {"id", id}, {"version", 1}, {"data", customer}}},
      {"set_customer_archived", {{"opId", id}, {"id", id}, {"version", 1}, {"archived", true}}},
      {"list_vehicles", Json::object()},
      {"get_vehicle", {{"id", id}}},
      {"create_vehicle", {{"opId", id}, {"data", vehicle}}},
      {"update_vehicle", {{"opId", id}, {"id", id}, {"version", 1}, {"data", vehicle}}},
      {"set_vehicle_archived", {{"opId", id}, {"id", id}, {"version", 1}, {"archived", true}}},
      {"list_employees", {{"includeArchived", false}}},
      {"create_employee", {{"opId", id}, {"data", employee}}},
      {"update_employee", {{"opId", id}, {"id", id}, {"version", 1}, {"data", employee}}},
      {"set_employee_archived", {{"opId", id}, {"id", id}, {"version", 1}, {"archived", true}}},
  };
  for (const auto& [name, args] : calls) {
    EXPECT_EQ(call(name, args),
              R"(error {"code":"database_unavailable","fields":[],"kind":"unavailable","message":"database is not open"})")
        << name;
  }
}

// A plain TEST with a suite name of its own, because the fixture would already have opened a
// workspace and GoogleTest does not allow TEST and TEST_F in one suite.
TEST(MasterDataCommandsBeforeSetup, AWriteWithoutWorkspaceIsRefused) {
  // Declared first and so destroyed last: the folder outlasts the state that has its database open
  // there.
  TempFolder dir;
  auto state = open_app_state(dir.path() / "korvanta.db", std::make_unique<MemorySecretStore>());
  NoDesktop app;
  WorkerPool pool{1};
  // The dispatcher is given the state, the app and the pool, so all three are declared before it
  // and outlive it.
  Dispatcher dispatcher(state.get(), app, pool);
  std::string answer;
  // The answer is read right after this call, so the callback must have run by the time dispatch
  // returns. std::get throws if the answer is not a Rejection, which makes an accepted write fail
  // the test.
  dispatcher.dispatch("create_employee", *parse_json(fmt::format(R"({{"opId":"{}","data":{{"last_name":"H"}}}})", uuid_string(new_id()))),
                      [&](Answer a) { answer = std::get<Rejection>(a).json; });
  // This is the bare JSON of the rejection. The "error " prefix seen in the other tests is not
  // part of it.
  EXPECT_EQ(answer, R"({"code":"workspace_not_initialized","fields":[],"kind":"rule",)"
                    R"("message":"business rule violated: workspace_not_initialized"})");
}

}  // namespace
}  // namespace korvanta::desktop
