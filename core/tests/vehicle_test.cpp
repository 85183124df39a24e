// Vehicles: normalisation and validation (the plate and VIN rules), the JSON forms, and the three
// write actions with their customer, version, archive and open-job rules.
#include "core/vehicle_service.hpp"

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "base/identifier.hpp"
#include "base/timestamp.hpp"
#include "core/customer_service.hpp"
#include "core/customer_rules.hpp"
#include "core/tests/frame_fixture.hpp"
#include "core/tests/master_data_support.hpp"
#include "core/vehicle_rules.hpp"
#include "core/vehicle_view.hpp"
#include "store/records/record_json.hpp"

namespace korvanta::core {
namespace {

using store::VehicleData;
using testing::field_errors_of;
using testing::with;
using testing::refusal_of;
using testing::repeated;

// Uses the reader that RefusesWhatIsNoVehicleData hands to refusal_of, so accepted and refused
// arguments exercise one function.
VehicleData data_of(std::string_view text) { return testing::read_argument(text, store::read_record_data<store::Vehicle>); }

// A make alone is enough to pass validation. Cases start from this value and change just what they
// test, so an unexpected error can only come from that change.
VehicleData vw() {
  VehicleData data;
  data.make = "VW";
  return data;
}

// ---- Validation -----------------------------------------------------------------------------

TEST(VehicleValidation, NormalisesPlateVinAndTexts) {
  // Each case holds raw input and a check on the normalised copy that validation returns; the
  // input itself stays const.
  struct Case {
    const char* name;
    VehicleData data;
    std::function<void(const VehicleData&)> check;
  };
  const std::vector<Case> cases = {
      {"make trimmed", with(vw(), [](auto& d) { d.make = " VW "; }), [](const auto& d) { EXPECT_EQ(d.make, "VW"); }},
      {"blank texts become absent",
       with(vw(),
            [](auto& d) {
              d.model = " \t";
              d.variant = "\n";
              // U+00A0 is white space only by the Unicode property, so an ASCII trim would leave
              // this color present.
              d.color = "\u00a0";
              // Twice the limit of 10000 for notes, yet accepted: trimming comes before the length
              // check, which then has nothing left to measure.
              d.notes = repeated(" ", 20000);
              d.registration_number = "  ";
              d.vin = " ";
            }),
       [](const auto& d) {
         // Blank text must come back as nullopt, not as an empty string, so that absence has one
         // form.
         EXPECT_EQ(d.model, std::nullopt);
         EXPECT_EQ(d.variant, std::nullopt);
         EXPECT_EQ(d.color, std::nullopt);
         EXPECT_EQ(d.notes, std::nullopt);
         EXPECT_EQ(d.registration_number, std::nullopt);
         EXPECT_EQ(d.vin, std::nullopt);
       }},
      {"plate: inner runs of white space become one blank, upper-cased",
       with(vw(), [](auto& d) { d.registration_number = " m-ab  123 "; }),
       [](const auto& d) { EXPECT_EQ(d.registration_number, "M-AB 123"); }},
      {"plate: a tab and a no-break space inside become one blank each",
       with(vw(), [](auto& d) { d.registration_number = "b\tx\u00a0\u00a01"; }),
       [](const auto& d) { EXPECT_EQ(d.registration_number, "B X 1"); }},
      {"plate: full Unicode upper-casing", with(vw(), [](auto& d) { d.registration_number = "straße 1"; }),
       [](const auto& d) { EXPECT_EQ(d.registration_number, "STRASSE 1"); }},
      {"VIN: hyphens and blanks removed, upper-cased",
       with(vw(), [](auto& d) { d.vin = " wvw-zzz 1kz-6w 000 001 "; }),
       [](const auto& d) { EXPECT_EQ(d.vin, "WVWZZZ1KZ6W000001"); }},
      {"other fields untouched",
       with(vw(), [](auto& d) {
         // The largest unsigned 32-bit value and a date in 2099 both come through unchanged:
         // validation sets no upper bound on mileage and does not narrow these fields.
         d.mileage_km = 4294967295u;
         d.first_registration = Date{2099, 1, 1};
       }),
       [](const auto& d) {
         EXPECT_EQ(d.mileage_km, 4294967295u);
         EXPECT_EQ(d.first_registration, (Date{2099, 1, 1}));
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto valid = validate_vehicle_data(c.data);
    // ASSERT, because the check below dereferences the result. It leaves the whole test at the
    // first refused case.
    ASSERT_TRUE(valid) << valid.error().message();
    c.check(*valid);
  }
}

// Errors are collected, not cut off at the first, and the whole list is compared, so order and
// surplus entries count. Lengths are measured after normalisation: "AB", ten blanks and 17 digits
// are 29 characters but collapse to 2 + 1 + 17 = 20 and pass, while 19 letters and "ß" are 20
// characters but upper-case to 21 and fail.
TEST(VehicleValidation, ReportsEveryRuleInItsOrder) {
  struct Case {
    const char* name;
    VehicleData data;
    // An empty list means the data must be accepted.
    FieldErrors errors;
  };
  // Trimming leaves "-" present, and removing the hyphen then empties it, which is invalid; a VIN
  // of one blank is absent instead. The tab case has 9 + 1 + 7 = 17 characters, so it fails on the
  // tab and not on the length. The case with "Ä" has 16 characters but 17 bytes, so a byte count
  // alone would let it through. The lower-case "o" is refused because I, O and Q are no VIN
  // letters in either case.
  const std::vector<Case> cases = {
      {"make of blanks", with(vw(), [](auto& d) { d.make = "   "; }), {{"make", "required"}}},
      {"make empty", with(vw(), [](auto& d) { d.make = ""; }), {{"make", "required"}}},
      {"VIN of one hyphen is present but empty", with(vw(), [](auto& d) { d.vin = "-"; }), {{"vin", "invalid"}}},
      {"VIN of hyphens and blanks", with(vw(), [](auto& d) { d.vin = "- - -"; }), {{"vin", "invalid"}}},
      {"VIN of 16 characters", with(vw(), [](auto& d) { d.vin = "WVWZZZ1KZ6W00000"; }), {{"vin", "invalid"}}},
      {"VIN of 18 characters", with(vw(), [](auto& d) { d.vin = "WVWZZZ1KZ6W0000012"; }), {{"vin", "invalid"}}},
      {"VIN with an o sent in lower case", with(vw(), [](auto& d) { d.vin = "WVWZZZ1KZ6W00000o"; }), {{"vin", "invalid"}}},
      {"VIN with I", with(vw(), [](auto& d) { d.vin = "WVWZZZ1KZ6W00000I"; }), {{"vin", "invalid"}}},
      {"VIN with Q", with(vw(), [](auto& d) { d.vin = "WVWZZZ1KZ6W00000Q"; }), {{"vin", "invalid"}}},
      {"VIN with a tab inside", with(vw(), [](auto& d) { d.vin = "WVWZZZ1KZ\t6W00000"; }), {{"vin", "invalid"}}},
      {"VIN with a letter outside ASCII", with(vw(), [](auto& d) { d.vin = "WVWZZZ1KZ6W0000Ä"; }), {{"vin", "invalid"}}},
      {"make, model, variant, color of 100 characters pass",
       with(vw(),
            [](auto& d) {
              // 100 of these take 200 bytes in UTF-8, so the case passes only if the limit counts
              // characters.
              d.make = repeated("ü", 100);
              d.model = d.variant = d.color = d.make;
            }),
       {}},
      {"make of 101", with(vw(), [](auto& d) { d.make = repeated("m", 101); }), {{"make", "too_long"}}},
      {"model of 101", with(vw(), [](auto& d) { d.model = repeated("m", 101); }), {{"model", "too_long"}}},
      {"variant of 101", with(vw(), [](auto& d) { d.variant = repeated("m", 101); }), {{"variant", "too_long"}}},
      {"color of 101", with(vw(), [](auto& d) { d.color = repeated("m", 101); }), {{"color", "too_long"}}},
      {"plate of 20 after collapsing passes",
       with(vw(), [](auto& d) { d.registration_number = "AB" + repeated(" ", 10) + repeated("1", 17); }), {}},
      {"plate of 21", with(vw(), [](auto& d) { d.registration_number = repeated("A", 21); }),
       {{"registration_number", "too_long"}}},
      {"plate counts SS for ß", with(vw(), [](auto& d) { d.registration_number = repeated("A", 19) + "ß"; }),
       {{"registration_number", "too_long"}}},
      {"notes of 10000 pass", with(vw(), [](auto& d) { d.notes = repeated("n", 10000); }), {}},
      {"notes of 10001", with(vw(), [](auto& d) { d.notes = repeated("n", 10001); }), {{"notes", "too_long"}}},
      {"five errors in their order",
       with(vw(),
            [](auto& d) {
              // Breaks one rule per field. The reported order is not the declared one: vin and
              // color come before registration_number, although the record declares
              // registration_number first.
              d.make = "";
              d.vin = "ABC";
              d.color = repeated("c", 101);
              d.registration_number = repeated("R", 21);
              d.notes = repeated("n", 10001);
            }),
       {{"make", "required"}, {"vin", "invalid"}, {"color", "too_long"}, {"registration_number", "too_long"},
        {"notes", "too_long"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(field_errors_of(validate_vehicle_data(c.data)), c.errors);
  }
}

// ---- JSON forms -----------------------------------------------------------------------------

TEST(VehicleArgument, ReadsTheObjectAndTheArrayFormAlike) {
  // Differs from the array below in three ways that must not matter: the identifier is in upper
  // case, absent fields are left out instead of null, and "extra" is an unknown key that gets
  // ignored.
  const VehicleData object = data_of(
      R"({"make":" VW","customer_id":"0190A0B0-C0D0-7ABC-8DEF-000000000001","first_registration":"2021-03-04",)"
      R"("mileage_km":0,"extra":{"x":1}})");
  // Positions follow the declared field order with customer_id first: index 1 is make, 6 is
  // first_registration, 8 is mileage_km and 9 is notes.
  const VehicleData array = data_of(
      R"(["0190a0b0-c0d0-7abc-8def-000000000001"," VW",null,null,null,null,"2021-03-04",null,0,null])");
  EXPECT_EQ(object, array);
  // The blank survives, since reading does not normalise; that is left to validate_vehicle_data.
  EXPECT_EQ(object.make, " VW");
  // Zero is a present value and must not be confused with an absent mileage.
  EXPECT_EQ(object.mileage_km, 0u);
  // The top of the range is read; the next integer, 4294967296, is among the refusals below.
  EXPECT_EQ(data_of(R"({"make":"VW","mileage_km":4294967295})").mileage_km, 4294967295u);
}

TEST(VehicleArgument, RefusesWhatIsNoVehicleData) {
  // Pairs of argument and exact refusal text. 2021-02-30 has the right shape but is no calendar
  // day. The array form needs exactly ten elements, and being one short (9) or one over (11) gives
  // two different texts.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {R"({"model":"Golf"})", "missing field `make`"},
      {R"({"make":null})", "invalid type: null, expected a string"},
      {R"({"make":"VW","mileage_km":4294967296})", "invalid value: integer `4294967296`, expected u32"},
      {R"({"make":"VW","mileage_km":-1})", "invalid value: integer `-1`, expected u32"},
      {R"({"make":"VW","mileage_km":12.5})", "invalid type: floating point `12.5`, expected u32"},
      {R"({"make":"VW","mileage_km":"12"})", "invalid type: string \"12\", expected u32"},
      {R"({"make":"VW","first_registration":"2021-02-30"})", "input is out of range"},
      {R"({"make":"VW","customer_id":"nope"})", ""},  // any refusal: the text is the reader's own
      {R"([null,"VW",null,null,null,null,null,null,null])", "invalid length 9, expected struct VehicleData with 10 elements"},
      {R"([null,"VW",null,null,null,null,null,null,null,null,null])", "invalid length 11, expected fewer elements in array"},
  };
  for (const auto& [argument, refusal] : cases) {
    SCOPED_TRACE(argument);
    const std::string refused = refusal_of(argument, store::read_record_data<store::Vehicle>);
    // An empty expectation asks only that some refusal text came back; the other cases compare it
    // word for word.
    if (refusal.empty()) {
      EXPECT_NE(refused, "");
    } else {
      EXPECT_EQ(refused, refusal);
    }
  }
}

// Identifiers and time are fixed so that the JSON can be compared with a constant. Two optional
// fields are set and the rest stay absent, so the text shows both written values and nulls.
store::Vehicle sample_vehicle() {
  return store::Vehicle{
      .id = *parse_identifier("0190a0b0-c0d0-7abc-8def-000000000001"),
      .organization_id = *parse_identifier("0190a0b0-c0d0-7abc-8def-000000000002"),
      .data = with(vw(), [](auto& d) {
        d.first_registration = Date{2021, 3, 4};
        d.mileage_km = 12000;
      }),
      .meta = new_record_meta(*parse_timestamp("2026-01-31T08:15:00.123Z"),
                              *parse_identifier("0190a0b0-c0d0-7abc-8def-000000000003")),
  };
}

// The data and meta members lie flat between organization_id and the end, without nested objects,
// and absent fields are written as null. A new record starts at version 1 with equal created and
// updated stamps.
constexpr std::string_view kSampleText =
    R"({"id":"0190a0b0-c0d0-7abc-8def-000000000001","organization_id":"0190a0b0-c0d0-7abc-8def-000000000002",)"
    R"("customer_id":null,"make":"VW","model":null,"variant":null,"registration_number":null,"vin":null,)"
    R"("first_registration":"2021-03-04","color":null,"mileage_km":12000,"notes":null,)"
    R"("version":1,"created_at":"2026-01-31T08:15:00.123Z","updated_at":"2026-01-31T08:15:00.123Z",)"
    R"("created_by":"0190a0b0-c0d0-7abc-8def-000000000003","updated_by":"0190a0b0-c0d0-7abc-8def-000000000003",)"
    R"("archived_at":null})";

TEST(VehicleJson, RecordTextInDeclaredOrderThenTheListItemsName) {
  const store::Vehicle vehicle = sample_vehicle();
  EXPECT_EQ(store::record_text(vehicle), kSampleText);
  // Reading the text back must give an equal record, so writing loses nothing.
  EXPECT_EQ(from_json_text<store::Vehicle>(kSampleText), vehicle);
  // Cutting the closing brace off the sample lets customer_name join the same object as its last
  // key. A missing name is still written, as null.
  EXPECT_EQ(write_vehicle_list({{vehicle, "Max Muster"}, {vehicle, std::nullopt}}),
            "[" + std::string(kSampleText.substr(0, kSampleText.size() - 1)) + R"(,"customer_name":"Max Muster"},)" +
                std::string(kSampleText.substr(0, kSampleText.size() - 1)) + R"(,"customer_name":null}])");
}

TEST(VehicleJson, CanonicalValueAndStoredTextRefusals) {
  // This form sorts its keys by name, unlike record_text, and takes the data as it stands: the vin
  // keeps its blanks, hyphen and lower case.
  EXPECT_EQ(to_compact_text(store::data_value<store::Vehicle>(with(vw(), [](auto& d) { d.vin = " wvw-1 "; }))),
            R"({"color":null,"customer_id":null,"first_registration":null,"make":"VW","mileage_km":null,)"
            R"("model":null,"notes":null,"registration_number":null,"variant":null,"vin":" wvw-1 "})");
  // A repeated key is refused even when both values are equal.
  auto twice = from_json_text<store::Vehicle>(
      R"({"id":"0190a0b0-c0d0-7abc-8def-000000000001","id":"0190a0b0-c0d0-7abc-8def-000000000001"})");
  ASSERT_FALSE(twice);
  // Searches for a part only, so the test does not depend on the text around it.
  EXPECT_NE(twice.error().text().find("duplicate field `id`"), std::string::npos);
}

// ---- Actions --------------------------------------------------------------------------------

using testing::FrameDatabase;
using testing::in_write_transaction;

// Each helper runs its action in a write transaction of its own, so a test sees the effect of a
// finished call before it makes the next. GoogleTest builds a new fixture for each test, so
// records do not carry over between them.
class VehicleActions : public ::testing::Test {
 protected:
  Result<store::Vehicle> create(const Identifier& op, VehicleData data) {
    return in_write_transaction(db, [&](store::Transaction& tx) { return vehicle_create(tx, db.context(), op, std::move(data)); });
  }
  // `version` is the one the caller believes to be current; the update is refused when the stored
  // one differs.
  Result<store::Vehicle> update(const Identifier& op, const Identifier& id, std::uint64_t version, VehicleData data) {
    return in_write_transaction(
        db, [&](store::Transaction& tx) { return vehicle_update(tx, db.context(), op, id, version, std::move(data)); });
  }
  // One action works both ways: true archives and false restores.
  Result<store::Vehicle> set_archived(const Identifier& op, const Identifier& id, std::uint64_t version, bool archived) {
    return in_write_transaction(
        db, [&](store::Transaction& tx) { return vehicle_set_archived(tx, db.context(), op, id, version, archived); });
  }
  // Takes a new operation id per call, so repeated calls make separate vehicles. It throws because
  // the fatal ASSERT macros cannot be used in a function that returns a value.
  store::Vehicle created(VehicleData data = vw()) {
    auto vehicle = create(new_id(), std::move(data));
    if (!vehicle) throw std::runtime_error(vehicle.error().message());
    return *vehicle;
  }
  // A customer, archived when asked; answers its id.
  Identifier customer(bool archived = false) {
    store::CustomerData data;
    data.last_name = "Muster";
    data.country_code = "DE";
    // The return type is spelled out because one branch returns a Customer and the other a Result,
    // which the compiler could not deduce to one type.
    auto made = in_write_transaction(db, [&](store::Transaction& tx) -> Result<store::Customer> {
      auto c = TRY(customer_create(tx, db.context(), new_id(), data));
      if (!archived) return c;
      // Version 1 is that of the customer created just above; the second step needs an operation
      // id of its own.
      return customer_set_archived(tx, db.context(), new_id(), c.id, 1, true);
    });
    if (!made) throw std::runtime_error(made.error().message());
    return made->id;
  }

  FrameDatabase db;
};

TEST_F(VehicleActions, CreateOnceUnderOneOperationId) {
  // Shared by the calls below: the first performs the action, the second repeats it and the later
  // ones misuse it.
  const Identifier op = new_id();
  auto first = create(op, with(vw(), [](auto& d) { d.vin = "wvw-zzz1kz6w000001"; }));
  ASSERT_TRUE(first) << first.error().message();
  EXPECT_EQ(first->data.vin, "WVWZZZ1KZ6W000001");
  // The same operation with the same input answers the first record again instead of failing or
  // creating another.
  auto again = create(op, with(vw(), [](auto& d) { d.vin = "wvw-zzz1kz6w000001"; }));
  ASSERT_TRUE(again);
  EXPECT_EQ(*again, *first);
  // Counted after both calls, so a repeat that wrote again would show up as 2.
  EXPECT_EQ(db.count("vehicle"), 1);
  EXPECT_EQ(db.frame_rows(), 3);
  const Json audit = testing::audit_of(db, first->id);
  // Must hold before audit[0] is read; one entry also shows that the repeat was not audited.
  ASSERT_EQ(audit.size(), 1u);
  EXPECT_EQ(audit[0]["action"], "created");
  // The record's ordered form is converted to Json before printing, so the expected text has the
  // key order of Json and not the declared order.
  EXPECT_EQ(testing::outbox_of(db, first->id)[0]["payload"], to_compact_text(Json(OrderedJson(*first))));

  // An operation id spent on a customer, to show below that a vehicle cannot reuse it.
  const Identifier customer_op = new_id();
  ASSERT_TRUE(in_write_transaction(db, [&](store::Transaction& tx) {
    store::CustomerData data;
    data.last_name = "M";
    data.country_code = "DE";
    return customer_create(tx, db.context(), customer_op, data);
  }));
  // Three misuses of a spent id: other data, another action on the same vehicle, and another kind
  // of record. The update passes the current version 1, so a version conflict cannot be the cause.
  for (const auto& result : {create(op, with(vw(), [](auto& d) { d.make = "Audi"; })),
                             update(op, first->id, 1, vw()), create(customer_op, vw())}) {
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().kind(), ErrorKind::IdempotencyMismatch);
  }
}

TEST_F(VehicleActions, CreateChecksTheCustomerBeforeTheData) {
  // Breaks two rules at once, an archived customer and an empty make; the message shows which
  // check comes first.
  auto archived = create(new_id(), with(vw(), [&](auto& d) {
    // Runs while the argument is being built, so the customer's transaction has ended before the
    // one for the vehicle begins.
    d.customer_id = customer(true);
    d.make = "";
  }));
  ASSERT_FALSE(archived);
  EXPECT_EQ(archived.error().message(), "business rule violated: customer_archived");
  const Identifier nobody = new_id();
  auto missing = create(new_id(), with(vw(), [&](auto& d) { d.customer_id = nobody; }));
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().message(), fmt::format("customer {} not found", uuid_string(nobody)));
  // Neither refused call left a row behind.
  EXPECT_EQ(db.count("vehicle"), 0);
}

// The version runs through the test like this: created 1, kept 2, released 3, archived 4, restored
// 5. Refused calls do not raise it, so the next call passes the same number again.
TEST_F(VehicleActions, UpdateChecksVersionArchiveAndOnlyANewCustomer) {
  const Identifier owner = customer();
  const store::Vehicle vehicle = created(with(vw(), [&](auto& d) { d.customer_id = owner; }));

  auto stale = update(new_id(), vehicle.id, 0, vw());
  ASSERT_FALSE(stale);
  EXPECT_EQ(stale.error().message(), fmt::format("vehicle {} was modified concurrently (expected version 0, current "
                                                 "version 1)",
                                                 uuid_string(vehicle.id)));
  // The owner archived meanwhile: keeping the owner is fine.
  ASSERT_TRUE(in_write_transaction(
      db, [&](store::Transaction& tx) { return customer_set_archived(tx, db.context(), new_id(), owner, 1, true); }));
  // The customer is the same as before, so its being archived does not matter; a vehicle can still
  // be edited after its owner was archived.
  auto kept = update(new_id(), vehicle.id, 1, with(vw(), [&](auto& d) {
    d.customer_id = owner;
    d.model = " Golf ";
  }));
  ASSERT_TRUE(kept) << kept.error().message();
  EXPECT_EQ(kept->data.model, "Golf");
  // Here the customer changes, so the new one is checked and refused for being archived.
  auto moved = update(new_id(), vehicle.id, 2, with(vw(), [&](auto& d) { d.customer_id = customer(true); }));
  ASSERT_FALSE(moved);
  EXPECT_EQ(moved.error().message(), "business rule violated: customer_archived");
  // An update replaces the data as a whole: the customer and model that vw() leaves out are
  // cleared, not kept.
  auto released = update(new_id(), vehicle.id, 2, vw());
  ASSERT_TRUE(released);
  EXPECT_EQ(released->data.customer_id, std::nullopt);
  EXPECT_EQ(released->data.model, std::nullopt);

  ASSERT_TRUE(set_archived(new_id(), vehicle.id, 3, true));
  // Passes the current version 4, so the refusal comes from the archive rule and not from the
  // version.
  auto archived = update(new_id(), vehicle.id, 4, vw());
  ASSERT_FALSE(archived);
  EXPECT_EQ(archived.error().message(), "business rule violated: vehicle_archived");
  ASSERT_TRUE(set_archived(new_id(), vehicle.id, 4, false));
  EXPECT_TRUE(update(new_id(), vehicle.id, 5, vw()));
}

TEST_F(VehicleActions, ArchivingIsRefusedWhileAJobIsOpen) {
  using store::JobStatus;
  const Identifier owner = customer();
  struct Case {
    const char* name;
    std::vector<testing::JobRow> jobs;
    bool refused;
  };
  // Of the statuses tried, only bezahlt and storniert let the vehicle be archived. abgeschlossen
  // still blocks it, and archiving the job itself does not lift the block.
  const std::vector<Case> cases = {
      {"paid and cancelled only", {{.status = JobStatus::bezahlt}, {.status = JobStatus::storniert}}, false},
      {"one finished", {{.status = JobStatus::abgeschlossen}}, true},
      {"an archived enquiry", {{.status = JobStatus::anfrage, .archived = true}}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The cases share one database, so each needs its own vehicle; otherwise jobs of an earlier
    // case would count too.
    const store::Vehicle vehicle = created();
    // Copied, because the cases are const and the ids exist only at run time.
    for (auto job : c.jobs) {
      job.customer_id = owner;
      job.vehicle_id = vehicle.id;
      testing::insert_job(db, db.context(), job);
    }
    auto archived = set_archived(new_id(), vehicle.id, 1, true);
    if (c.refused) {
      ASSERT_FALSE(archived);
      EXPECT_EQ(archived.error().message(), "business rule violated: vehicle_has_open_jobs");
      // Open jobs block archiving only. Setting false passes, and version 1 still fits since the
      // refusal changed nothing.
      EXPECT_TRUE(set_archived(new_id(), vehicle.id, 1, false));
    } else {
      ASSERT_TRUE(archived) << archived.error().message();
      EXPECT_EQ(archived->meta.archived_at, db.context().at);
      // Archiving an archived vehicle is no error and no empty step: the version goes from 2 to 3.
      auto twice = set_archived(new_id(), vehicle.id, 2, true);
      ASSERT_TRUE(twice);
      EXPECT_EQ(twice->meta.version, 3u);
      EXPECT_EQ(testing::audit_of(db, vehicle.id).back()["action"], "archived");
    }
  }
}

}  // namespace
}  // namespace korvanta::core
