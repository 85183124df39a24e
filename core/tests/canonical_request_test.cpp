// The request each master-data and job action hashes for its idempotency: the inputs exactly as
// received, in objects with sorted keys. The hash is what a replay is compared with, so a key
// missing, renamed or normalised here would let a different request pass as a repetition (or the
// same one fail); each expected text below is written out by hand.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <string>
#include <vector>

#include "base/identifier.hpp"
#include "base/sha256.hpp"
#include "core/customer_service.hpp"
#include "core/customer_rules.hpp"
#include "core/employee_service.hpp"
#include "core/employee_rules.hpp"
#include "core/job_service.hpp"
#include "core/job_rules.hpp"
#include "core/tests/frame_fixture.hpp"
#include "core/tests/master_data_support.hpp"
#include "core/vehicle_service.hpp"
#include "core/vehicle_rules.hpp"
#include "store/records/record_json.hpp"

namespace korvanta::core {
namespace {

using testing::in_write_transaction;
using testing::read_argument;

// A test runs its actions through applied(), which remembers the operation ids, and then hands
// expect_hashes the requests it should find. The two lists are matched by position, so an action
// added to a test needs its expected text at the same place.
class CanonicalRequest : public ::testing::Test {
 protected:
  template <class T>
  T applied(const Identifier& op, Result<T> result) {
    // A failed action ends the test by an exception before its id is kept, so ops_ holds applied
    // operations only.
    if (!result) throw std::runtime_error(result.error().message());
    ops_.push_back(op);
    return std::move(*result);
  }

  // The stored hash of every applied operation, against the action name and the request text.
  void expect_hashes(const std::vector<std::pair<std::string, std::string>>& expected) {
    ASSERT_EQ(expected.size(), ops_.size());
    for (std::size_t i = 0; i < ops_.size(); ++i) {
      const auto& [action, request] = expected[i];
      SCOPED_TRACE(action);
      const Json row = db.rows(fmt::format("SELECT command, request_hash FROM applied_operation WHERE operation_id = '{}'",
                                           uuid_string(ops_[i])))[0];
      EXPECT_EQ(row["command"], action);
      // The hashed text is the action name, a zero byte and the request. The separator marks where
      // the name ends, so that moving characters from one part to the other gives a different
      // input. It is pushed as a single char because a string literal holding just a zero byte
      // would be appended as an empty C string.
      std::string hashed = action;
      hashed.push_back('\0');
      hashed += request;
      EXPECT_EQ(row["request_hash"], sha256_hex(hashed)) << request;
    }
  }

  testing::FrameDatabase db;
  std::vector<Identifier> ops_;
};

TEST_F(CanonicalRequest, MasterDataActionsHashTheirInputsAsReceived) {
  auto run = [&](auto&& action) { return in_write_transaction(db, action); };
  const auto& ctx = db.context();

  // The lambdas take op by reference, so it needs its new value before the call that uses it.
  // Under the old id the next action would arrive as a repetition of the one already applied.
  Identifier op = new_id();
  // The spaces around Muster, the space before de and the upper-case address have to reach the
  // hash unchanged, whatever the service makes of them when it stores the customer.
  const auto customer = applied(op, run([&](store::Transaction& tx) {
    return customer_create(tx, ctx, op, read_argument(R"({"kind":"individual","last_name":" Muster ","country_code":" de",)"
                                                      R"("email":"MAX@X.DE"})",
                                                      store::read_record_data<store::Customer>));
  }));
  const std::string c = uuid_string(customer.id);
  op = new_id();
  // Passes version 1 because the customer has just been created; the update raises it, so the
  // archive call after it passes 2.
  applied(op, run([&](store::Transaction& tx) {
    return customer_update(tx, ctx, op, customer.id, 1,
                           read_argument(R"({"kind":"business","company_name":"A ","country_code":"AT"})", store::read_record_data<store::Customer>));
  }));
  op = new_id();
  // The customer was never archived, so this asks for the state it already has. The operation must
  // still be recorded with its request hash, since expect_hashes looks for it.
  applied(op, run([&](store::Transaction& tx) { return customer_set_archived(tx, ctx, op, customer.id, 2, false); }));

  op = new_id();
  // The registration number has two spaces in a row and the VIN is lower case with hyphens; both
  // are expected back character for character. The doubled braces are the fmt escape for literal
  // ones.
  const auto vehicle = applied(op, run([&](store::Transaction& tx) {
    return vehicle_create(tx, ctx, op,
                          read_argument(fmt::format(R"({{"make":" VW","customer_id":"{}","registration_number":"m-ab  1",)"
                                                    R"("vin":"wvw-zzz1kz-6w000001","first_registration":"2021-03-04","mileage_km":12000}})",
                                                    c),
                                        store::read_record_data<store::Vehicle>));
  }));
  const std::string v = uuid_string(vehicle.id);
  op = new_id();
  applied(op, run([&](store::Transaction& tx) {
    // Leaves out customer_id and the other fields sent at creation. The hashed request names them
    // with null instead of dropping their keys.
    return vehicle_update(tx, ctx, op, vehicle.id, 1, read_argument(R"({"make":"Audi","color":" rot"})", store::read_record_data<store::Vehicle>));
  }));
  op = new_id();
  applied(op, run([&](store::Transaction& tx) { return vehicle_set_archived(tx, ctx, op, vehicle.id, 2, true); }));

  op = new_id();
  const auto employee = applied(op, run([&](store::Transaction& tx) {
    return employee_create(tx, ctx, op, read_argument(R"({"last_name":" Huber","email":"A@B.DE"})", store::read_record_data<store::Employee>));
  }));
  const std::string e = uuid_string(employee.id);
  op = new_id();
  applied(op, run([&](store::Transaction& tx) {
    return employee_update(tx, ctx, op, employee.id, 1, read_argument(R"({"last_name":"Huber","role":"Meister "})", store::read_record_data<store::Employee>));
  }));
  op = new_id();
  applied(op, run([&](store::Transaction& tx) { return employee_set_archived(tx, ctx, op, employee.id, 2, true); }));

  // All twelve fields appear in sorted order, with null for those not sent. A field added to this
  // object would change the text and with it the hash.
  const std::string customer_created =
      R"({"city":null,"company_name":null,"country_code":" de","email":"MAX@X.DE","first_name":null,"kind":"individual",)"
      R"("last_name":" Muster ","notes":null,"phone":null,"postal_code":null,"street":null,"vat_id":null})";
  const std::string customer_updated =
      R"({"city":null,"company_name":"A ","country_code":"AT","email":null,"first_name":null,"kind":"business",)"
      R"("last_name":null,"notes":null,"phone":null,"postal_code":null,"street":null,"vat_id":null})";
  const std::string vehicle_created =
      fmt::format(R"({{"color":null,"customer_id":"{}","first_registration":"2021-03-04","make":" VW","mileage_km":12000,)"
                  R"("model":null,"notes":null,"registration_number":"m-ab  1","variant":null,"vin":"wvw-zzz1kz-6w000001"}})",
                  c);
  const std::string vehicle_updated =
      R"({"color":" rot","customer_id":null,"first_registration":null,"make":"Audi","mileage_km":null,"model":null,)"
      R"("notes":null,"registration_number":null,"variant":null,"vin":null})";
  // A create request holds only data, as the new id is a result of the action and not an input; an
  // update adds the expected version and the id. Sorted keys put archived first and id last. Texts
  // that go through fmt::format double their braces, while employee.create is a plain literal and
  // does not.
  expect_hashes({
      {"customer.create", fmt::format(R"({{"data":{}}})", customer_created)},
      {"customer.update", fmt::format(R"({{"data":{},"expected_version":1,"id":"{}"}})", customer_updated, c)},
      {"customer.set_archived", fmt::format(R"({{"archived":false,"expected_version":2,"id":"{}"}})", c)},
      {"vehicle.create", fmt::format(R"({{"data":{}}})", vehicle_created)},
      {"vehicle.update", fmt::format(R"({{"data":{},"expected_version":1,"id":"{}"}})", vehicle_updated, v)},
      {"vehicle.set_archived", fmt::format(R"({{"archived":true,"expected_version":2,"id":"{}"}})", v)},
      {"employee.create",
       R"({"data":{"email":"A@B.DE","first_name":null,"last_name":" Huber","notes":null,"phone":null,"role":null}})"},
      {"employee.update",
       fmt::format(R"({{"data":{{"email":null,"first_name":null,"last_name":"Huber","notes":null,"phone":null,)"
                   R"("role":"Meister "}},"expected_version":1,"id":"{}"}})",
                   e)},
      {"employee.set_archived", fmt::format(R"({{"archived":true,"expected_version":2,"id":"{}"}})", e)},
  });
}

TEST_F(CanonicalRequest, JobActionsHashTheirInputsAsReceived) {
  auto run = [&](auto&& action) { return in_write_transaction(db, action); };
  const auto& ctx = db.context();
  Identifier op = new_id();
  // The job needs a customer, and creating it is an applied operation like the others, so it takes
  // the first place in the expected list.
  const auto customer = applied(op, run([&](store::Transaction& tx) {
    return customer_create(tx, ctx, op, read_argument(R"({"kind":"individual","last_name":"M","country_code":"DE"})",
                                                      store::read_record_data<store::Customer>));
  }));
  const std::string c = uuid_string(customer.id);

  op = new_id();
  // The start time is not hashed as typed: 08:00:00.123456+01:00 becomes 07:00:00.123Z, in UTC and
  // with three decimals. The same instant written with another offset therefore gives the same
  // text. The spaces around Hagel stay, and repair_end remains a plain date.
  const auto job = applied(op, run([&](store::Transaction& tx) {
    return job_create(tx, ctx, op,
                      read_argument(fmt::format(R"({{"customer_id":"{}","damage_type":" Hagel ","deductible":15000,)"
                                                R"("scheduled_start":"2026-03-01T08:00:00.123456+01:00","repair_end":"2026-03-05"}})",
                                                c),
                                    store::read_record_data<store::Job>));
  }));
  const std::string j = uuid_string(job.id);
  op = new_id();
  applied(op, run([&](store::Transaction& tx) {
    // Job fields sent at creation but missing here, such as the deductible of 15000, go into the
    // request as null; only customer_id and internal_notes have a value.
    return job_update_details(tx, ctx, op, job.id, 1,
                              read_argument(fmt::format(R"({{"customer_id":"{}","internal_notes":"x "}})", c), store::read_record_data<store::Job>));
  }));
  op = new_id();
  applied(op, run([&](store::Transaction& tx) {
    // The status enters the request as its key, under the name to. The expected version is 2
    // because the update before it raised the job from 1.
    return job_change_status(tx, ctx, op, job.id, 2, store::JobStatus::besichtigung);
  }));

  const std::string created = fmt::format(
      R"({{"assigned_actor_id":null,"assigned_employee_id":null,"claim_number":null,"custom_reference":null,)"
      R"("customer_id":"{}","damage_description":null,"damage_type":" Hagel ","deductible":15000,)"
      R"("insurance_company":null,"insurance_policy_number":null,"internal_notes":null,"repair_end":"2026-03-05",)"
      R"("repair_location":null,"repair_start":null,"scheduled_start":"2026-03-01T07:00:00.123Z","vehicle_id":null}})",
      c);
  const std::string updated = fmt::format(
      R"({{"assigned_actor_id":null,"assigned_employee_id":null,"claim_number":null,"custom_reference":null,)"
      R"("customer_id":"{}","damage_description":null,"damage_type":null,"deductible":null,)"
      R"("insurance_company":null,"insurance_policy_number":null,"internal_notes":"x ","repair_end":null,)"
      R"("repair_location":null,"repair_start":null,"scheduled_start":null,"vehicle_id":null}})",
      c);
  const std::string customer_created =
      R"({"city":null,"company_name":null,"country_code":"DE","email":null,"first_name":null,"kind":"individual",)"
      R"("last_name":"M","notes":null,"phone":null,"postal_code":null,"street":null,"vat_id":null})";
  expect_hashes({
      {"customer.create", fmt::format(R"({{"data":{}}})", customer_created)},
      {"job.create", fmt::format(R"({{"data":{}}})", created)},
      {"job.update_details", fmt::format(R"({{"data":{},"expected_version":1,"id":"{}"}})", updated, j)},
      {"job.change_status", fmt::format(R"({{"expected_version":2,"id":"{}","to":"besichtigung"}})", j)},
  });
}

}  // namespace
}  // namespace korvanta::core
