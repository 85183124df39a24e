// Employees: normalisation and validation, the JSON forms, and the three write actions.
#include "core/employee_service.hpp"

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "base/identifier.hpp"
#include "base/timestamp.hpp"
#include "core/employee_rules.hpp"
#include "core/tests/frame_fixture.hpp"
#include "core/tests/master_data_support.hpp"
#include "store/records/record_json.hpp"

namespace korvanta::core {
namespace {

using store::EmployeeData;
using testing::field_errors_of;
using testing::with;
using testing::refusal_of;
using testing::repeated;

// Goes through the same reader that refusal_of is given below, so accepted and refused JSON are
// tested on one path. The result is not normalised yet; that is the work of
// validate_employee_data.
EmployeeData data_of(std::string_view text) { return testing::read_argument(text, store::read_record_data<store::Employee>); }

// The smallest employee that passes validation, since last_name is the one required field. The
// tests vary it through with, so an error can only come from the fields they change.
EmployeeData huber() {
  EmployeeData data;
  data.last_name = "Huber";
  return data;
}

TEST(EmployeeValidation, NormalisesEveryField) {
  auto valid = validate_employee_data(
      data_of(R"({"last_name":"  Huber ","first_name":" ","role":"\t","phone":"\u2003","notes":" ","email":" Anna.ÖZ@X.DE "})"));
  ASSERT_TRUE(valid) << valid.error().message();
  EXPECT_EQ(valid->last_name, "Huber");
  EXPECT_EQ(valid->first_name, std::nullopt);
  EXPECT_EQ(valid->role, std::nullopt);
  EXPECT_EQ(valid->phone, std::nullopt);
  EXPECT_EQ(valid->notes, std::nullopt);
  // Lowering covers Ö as well as ASCII letters, unlike the host of the mail settings, where Ü is
  // left as it is.
  EXPECT_EQ(valid->email, "anna.öz@x.de");
}

TEST(EmployeeValidation, ReportsEveryRuleInItsOrder) {
  struct Case {
    const char* name;
    EmployeeData data;
    FieldErrors errors;
  };
  // The address rule here is looser than is_valid_email_address: "a@.de" passes, while that
  // function refuses a domain that starts with a dot. Limits count characters, so 200 times é,
  // which is 400 bytes in UTF-8, still fits.
  const std::vector<Case> cases = {
      {"last name of blanks", with(huber(), [](auto& d) { d.last_name = "   "; }), {{"last_name", "required"}}},
      {"e-mail without @", with(huber(), [](auto& d) { d.email = "anna.x.de"; }), {{"email", "invalid"}}},
      {"e-mail starting with @", with(huber(), [](auto& d) { d.email = "@x.de"; }), {{"email", "invalid"}}},
      {"e-mail whose only . stands before the @", with(huber(), [](auto& d) { d.email = "a.b@x"; }), {{"email", "invalid"}}},
      {"e-mail with a blank", with(huber(), [](auto& d) { d.email = "a b@x.de"; }), {{"email", "invalid"}}},
      {"e-mail with . after @ passes", with(huber(), [](auto& d) { d.email = "a@.de"; }), {}},
      {"role of 200 passes", with(huber(), [](auto& d) { d.role = repeated("é", 200); }), {}},
      {"role of 201", with(huber(), [](auto& d) { d.role = repeated("r", 201); }), {{"role", "too_long"}}},
      {"notes of 10000 pass", with(huber(), [](auto& d) { d.notes = repeated("n", 10000); }), {}},
      {"notes of 10001", with(huber(), [](auto& d) { d.notes = repeated("n", 10001); }), {{"notes", "too_long"}}},
      {"every too_long in its order",
       with(huber(),
            [](auto& d) {
              d.last_name = repeated("x", 201);
              d.first_name = d.role = d.phone = d.last_name;
              // 196 letters and the 5 characters of "@x.de" make 201, so the address is too long
              // but otherwise well formed and yields a single error.
              d.email = repeated("x", 196) + "@x.de";
            }),
       {{"first_name", "too_long"}, {"last_name", "too_long"}, {"role", "too_long"}, {"email", "too_long"},
        {"phone", "too_long"}}},
      {"three errors in their order",
       with(huber(),
            [](auto& d) {
              d.last_name = "  ";
              d.email = "anna@xde";
              d.phone = repeated("1", 201);
            }),
       {{"last_name", "required"}, {"email", "invalid"}, {"phone", "too_long"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(field_errors_of(validate_employee_data(c.data)), c.errors);
  }
}

TEST(EmployeeDisplayName, FirstNameOnlyWhenPresent) {
  EXPECT_EQ(employee_display_name(with(huber(), [](auto& d) { d.first_name = "Anna"; })), "Anna Huber");
  EXPECT_EQ(employee_display_name(huber()), "Huber");
}

TEST(EmployeeArgument, ReadsBothFormsAndRefusesTheRest) {
  EXPECT_EQ(data_of(R"({"last_name":"Huber","extra":1,"role":null})"), huber());
  // The array form is positional: the second element is last_name, and nulls leave the optional
  // fields empty. It needs exactly six elements; five and seven are both refused, with different
  // messages.
  EXPECT_EQ(data_of(R"([null,"Huber",null,null,null,null])"), huber());
  const std::vector<std::pair<std::string, std::string>> cases = {
      {R"({"first_name":"Anna"})", "missing field `last_name`"},
      {R"({"last_name":null})", "invalid type: null, expected a string"},
      {R"({"last_name":"H","phone":12})", "invalid type: integer `12`, expected a string"},
      {R"([null,"Huber",null,null,null])", "invalid length 5, expected struct EmployeeData with 6 elements"},
      {R"([null,"Huber",null,null,null,null,null])", "invalid length 7, expected fewer elements in array"},
      {R"(true)", "invalid type: boolean `true`, expected struct EmployeeData"},
  };
  for (const auto& [argument, refusal] : cases) {
    SCOPED_TRACE(argument);
    EXPECT_EQ(refusal_of(argument, store::read_record_data<store::Employee>), refusal);
  }
}

TEST(EmployeeJson, RecordTextCarriesEveryKeyAndReadsBack) {
  const store::Employee employee{
      .id = *parse_identifier("0190a0b0-c0d0-7abc-8def-000000000001"),
      .organization_id = *parse_identifier("0190a0b0-c0d0-7abc-8def-000000000002"),
      .data = huber(),
      .meta = new_record_meta(*parse_timestamp("2026-01-31T08:15:00.123Z"),
                              *parse_identifier("0190a0b0-c0d0-7abc-8def-000000000003")),
  };
  // The data fields stand between organization_id and version without a nested object, absent
  // values are written as null, and a new record has version 1 with equal created and updated
  // entries.
  const std::string text =
      R"({"id":"0190a0b0-c0d0-7abc-8def-000000000001","organization_id":"0190a0b0-c0d0-7abc-8def-000000000002",)"
      R"("first_name":null,"last_name":"Huber","role":null,"email":null,"phone":null,"notes":null,"version":1,)"
      R"("created_at":"2026-01-31T08:15:00.123Z","updated_at":"2026-01-31T08:15:00.123Z",)"
      R"("created_by":"0190a0b0-c0d0-7abc-8def-000000000003","updated_by":"0190a0b0-c0d0-7abc-8def-000000000003",)"
      R"("archived_at":null})";
  EXPECT_EQ(store::record_text(employee), text);
  EXPECT_EQ(from_json_text<store::Employee>(text), employee);
  // data_value writes the data fields alone, with sorted keys, and keeps the blank in "
  // Lackierer", so it does not normalise.
  EXPECT_EQ(to_compact_text(store::data_value<store::Employee>(with(huber(), [](auto& d) { d.role = " Lackierer"; }))),
            R"({"email":null,"first_name":null,"last_name":"Huber","notes":null,"phone":null,"role":" Lackierer"})");
}

// ---- Actions --------------------------------------------------------------------------------

using testing::FrameDatabase;
using testing::in_write_transaction;

// Wraps the three write actions so that each call runs in its own write transaction. Callers pass
// the operation identifier themselves, which lets a test repeat one operation; update and
// set_archived also take the version the caller believes to be current. GoogleTest builds a new
// fixture for each test, so no rows carry over through db.
class EmployeeActions : public ::testing::Test {
 protected:
  Result<store::Employee> create(const Identifier& op, EmployeeData data) {
    return in_write_transaction(db, [&](store::Transaction& tx) { return employee_create(tx, db.context(), op, std::move(data)); });
  }
  Result<store::Employee> update(const Identifier& op, const Identifier& id, std::uint64_t version, EmployeeData data) {
    return in_write_transaction(
        db, [&](store::Transaction& tx) { return employee_update(tx, db.context(), op, id, version, std::move(data)); });
  }
  Result<store::Employee> set_archived(const Identifier& op, const Identifier& id, std::uint64_t version, bool archived) {
    return in_write_transaction(
        db, [&](store::Transaction& tx) { return employee_set_archived(tx, db.context(), op, id, version, archived); });
  }

  FrameDatabase db;
};

TEST_F(EmployeeActions, CreateIsIdempotentOverTheDataAsReceived) {
  const Identifier op = new_id();
  auto first = create(op, with(huber(), [](auto& d) { d.last_name = " Huber"; }));
  ASSERT_TRUE(first) << first.error().message();
  EXPECT_EQ(first->data.last_name, "Huber");
  // Changes the record between the two creates, to version 2 with a role, so that the repeat can
  // be seen to return the first result and not the current row.
  ASSERT_TRUE(update(new_id(), first->id, 1, with(huber(), [](auto& d) { d.role = "Meister"; })));
  auto again = create(op, with(huber(), [](auto& d) { d.last_name = " Huber"; }));
  ASSERT_TRUE(again);
  EXPECT_EQ(*again, *first);
  // Requests are compared as received, before trimming. One blank or two in front, the stored name
  // would be "Huber" either way, yet under the same operation this counts as a different request.
  auto other = create(op, with(huber(), [](auto& d) { d.last_name = "  Huber"; }));
  ASSERT_FALSE(other);
  EXPECT_EQ(other.error().message(),
            fmt::format("operation {} was already applied with a different request", uuid_string(op)));
  EXPECT_EQ(db.count("employee"), 1);
  // Two entries each, for the create and the update; the repeated and the refused create add none.
  EXPECT_EQ(db.count("audit_log"), 2);
  EXPECT_EQ(db.count("sync_outbox"), 2);
}

TEST_F(EmployeeActions, UpdateAndArchiveFollowTheVersionAndTheArchiveState) {
  auto employee = create(new_id(), huber());
  ASSERT_TRUE(employee);
  const Identifier id = employee->id;

  // The version must match exactly: 2 is ahead of the stored 1 and is still a conflict.
  auto stale = update(new_id(), id, 2, huber());
  ASSERT_FALSE(stale);
  EXPECT_EQ(stale.error().kind(), ErrorKind::Conflict);
  EXPECT_EQ(stale.error().message(), fmt::format("employee {} was modified concurrently (expected version 2, current "
                                                 "version 1)",
                                                 uuid_string(id)));
  // An employee assigned to an open job can be archived.
  ASSERT_TRUE(in_write_transaction(db, [&](store::Transaction& tx) -> Result<void> {
    auto stmt = TRY(tx.prepare(
        "INSERT INTO customer (id, organization_id, kind, last_name, country_code, version, created_at, updated_at, "
        "created_by, updated_by) SELECT ?1, ?2, 'individual', 'M', 'DE', 1, ?3, ?3, ?4, ?4"));
    // The customer, and the job after it, reuse the employee's identifier, which works because
    // they are rows of different tables.
    TRY(stmt.bind(1, uuid_string(id)));
    TRY(stmt.bind(2, uuid_string(db.context().organization_id)));
    TRY(stmt.bind(3, fmt_timestamp(db.context().at)));
    TRY(stmt.bind(4, uuid_string(db.context().actor_id)));
    return stmt.run();
  }));
  // {0} serves as job, customer and employee at once. Plain SQL bypasses the actions, so the
  // employee keeps version 1 for the archive call that follows.
  db.exec(fmt::format(
      "INSERT INTO job (id, organization_id, job_number, customer_id, status, assigned_employee_id, version, "
      "created_at, updated_at, created_by, updated_by) VALUES ('{0}', '{1}', 'A-00001', '{0}', 'in_bearbeitung', '{0}', "
      "1, '{2}', '{2}', '{3}', '{3}')",
      uuid_string(id), uuid_string(db.context().organization_id), fmt_timestamp(db.context().at),
      uuid_string(db.context().actor_id)));

  auto archived = set_archived(new_id(), id, 1, true);
  ASSERT_TRUE(archived) << archived.error().message();
  EXPECT_EQ(archived->meta.archived_at, db.context().at);
  // Archiving an archived employee is no error and still raises the version, from 2 to 3, so the
  // next call must pass 3. The refused update leaves it at 3, and restoring makes it 4.
  auto again = set_archived(new_id(), id, 2, true);
  ASSERT_TRUE(again);
  EXPECT_EQ(again->meta.version, 3u);
  auto refused = update(new_id(), id, 3, huber());
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().message(), "business rule violated: employee_archived");
  auto restored = set_archived(new_id(), id, 3, false);
  ASSERT_TRUE(restored);
  EXPECT_EQ(restored->meta.archived_at, std::nullopt);
  EXPECT_TRUE(update(new_id(), id, 4, huber()));
  const Identifier nobody = new_id();
  EXPECT_EQ(set_archived(new_id(), nobody, 1, true).error().message(),
            fmt::format("employee {} not found", uuid_string(nobody)));

  std::vector<std::string> actions;
  for (const auto& entry : testing::audit_of(db, id)) {
    if (entry["entity_type"] == "employee") actions.push_back(entry["action"]);
  }
  // Five entries for five successful calls: the stale update and the update while archived leave
  // no trace, and the second archive is logged like the first.
  EXPECT_EQ(actions, (std::vector<std::string>{"created", "archived", "archived", "restored", "updated"}));
}

}  // namespace
}  // namespace korvanta::core
