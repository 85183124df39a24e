// A job's data outside the database: normalisation and validation, the new record, and its JSON
// forms (the command argument, the canonical value and the record text).
#include "core/job_rules.hpp"

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <functional>
#include <string>
#include <vector>

#include "base/date.hpp"
#include "base/identifier.hpp"
#include "base/json.hpp"
#include "base/timestamp.hpp"
#include "store/records/record_json.hpp"

namespace korvanta::core {
namespace {

using store::Job;
using store::JobData;

// Drives job data through validate_job_data, new_job and the JSON readers and writers, and
// compares the outcome with exact values, field errors or texts. Most cases start from
// data_for(kCustomer), which by itself passes validation, so a reported error comes from the
// change a case makes on top. JSON input goes through read_argument, which stops before
// validation, and that is why texts come out of it untrimmed while new_job returns them trimmed.
// Records are built by new_job from the fixed context(), which leaves the id as the one part of a
// new record's text that is not known beforehand.
const Identifier kCustomer = parse_identifier("0190f7a1-0000-7000-8000-000000000001").value();

// Unwraps the result without a check, so the three numbers must form a real calendar date.
Date day(int y, unsigned m, unsigned d) { return make_date(y, m, d).value(); }

// Sets the customer and leaves every other member at its default, which is the smallest data that
// validation accepts.
JobData data_for(const Identifier& customer) {
  JobData data;
  data.customer_id = customer;
  return data;
}

std::string repeat(std::string_view piece, std::size_t times) {
  std::string out;
  for (std::size_t i = 0; i < times; ++i) out += piece;
  return out;
}

// Any other kind of error becomes a made-up entry that no case expects, so the comparison fails
// with a readable difference instead of following a null pointer.
FieldErrors fields_of(const CoreError& error) {
  const auto* validation = error.get_if<CoreError::Validation>();
  return validation != nullptr ? validation->fields : FieldErrors{{"not a validation failure", ""}};
}

// One change to otherwise valid data and the errors it must give, in order. An empty `expected`
// means the data must pass.
struct ValidationCase {
  const char* name;
  std::function<void(JobData&)> change;
  FieldErrors expected;
};

TEST(JobValidation, ReportsEveryFailureInItsFixedOrder) {
  // The lengths sit on both sides of each limit: 200 and 201 for the short texts, 10000 and 10001
  // for the two long ones. The first case is 303 blank characters, over the limit, and still
  // passes, because trimming comes before counting and leaves nothing to count.
  const std::vector<ValidationCase> cases = {
      {"blank texts become absent unchecked", [](JobData& d) { d.case_details.claim_number = " \t\n" + repeat(" ", 300); }, {}},
      {"200 characters pass", [](JobData& d) { d.case_details.claim_number = repeat("x", 200); }, {}},
      {"201 characters fail", [](JobData& d) { d.case_details.claim_number = repeat("x", 201); },
       {{"claim_number", "too_long"}}},
      {"characters, not bytes", [](JobData& d) { d.case_details.repair_location = repeat("\u00fc", 200); }, {}},
      {"blanks around do not count", [](JobData& d) { d.case_details.damage_type = "  " + repeat("y", 200) + "\t "; }, {}},
      {"description of 10000 passes", [](JobData& d) { d.damage_description = repeat("d", 10000); }, {}},
      {"description of 10001 fails", [](JobData& d) { d.damage_description = repeat("d", 10001); },
       {{"damage_description", "too_long"}}},
      {"deductible 0 passes", [](JobData& d) { d.case_details.deductible = 0; }, {}},
      {"deductible -1 fails", [](JobData& d) { d.case_details.deductible = -1; },
       {{"deductible", "must_not_be_negative"}}},
      {"repair on one day passes",
       [](JobData& d) {
         // Start and end on the same day is the boundary: the end may equal the start, and one day
         // earlier is refused.
         d.case_details.repair_start = day(2024, 5, 10);
         d.case_details.repair_end = day(2024, 5, 10);
       },
       {}},
      {"repair ending the day before fails",
       [](JobData& d) {
         d.case_details.repair_start = day(2024, 5, 10);
         d.case_details.repair_end = day(2024, 5, 9);
       },
       {{"repair_end", "before_repair_start"}}},
      {"only the end date passes", [](JobData& d) { d.case_details.repair_end = day(2000, 1, 1); }, {}},
      {"three errors in their order",
       [](JobData& d) {
         // Set in a different order from the expected errors: notes, deductible, damage type here,
         // but damage type, deductible, notes in the result. The order is the validator's own.
         d.internal_notes = repeat("n", 10001);
         d.case_details.deductible = -5;
         d.case_details.damage_type = repeat("t", 201);
       },
       {{"damage_type", "too_long"}, {"deductible", "must_not_be_negative"}, {"internal_notes", "too_long"}}},
      {"every rule at once",
       [](JobData& d) {
         auto& c = d.case_details;
         d.damage_description = repeat("a", 10001);
         d.internal_notes = repeat("b", 10001);
         // The assignment runs from right to left and gives all six short texts the same 201
         // characters, so each must report its own too_long.
         c.repair_location = c.custom_reference = c.claim_number = c.insurance_policy_number = c.insurance_company =
             c.damage_type = repeat("c", 201);
         c.deductible = -1;
         c.repair_start = day(2024, 1, 2);
         c.repair_end = day(2024, 1, 1);
       },
       {{"damage_type", "too_long"},
        {"insurance_company", "too_long"},
        {"insurance_policy_number", "too_long"},
        {"claim_number", "too_long"},
        {"custom_reference", "too_long"},
        {"repair_location", "too_long"},
        {"deductible", "must_not_be_negative"},
        {"repair_end", "before_repair_start"},
        {"damage_description", "too_long"},
        {"internal_notes", "too_long"}}},
  };
  for (const auto& c : cases) {
    // Fresh data for each case, so that no change carries over into the next one.
    JobData data = data_for(kCustomer);
    c.change(data);
    auto valid = validate_job_data(data);
    if (c.expected.empty()) {
      // The streamed operands are evaluated only when the expectation fails, so error() is not
      // called on a result that holds a value.
      EXPECT_TRUE(valid) << c.name << ": " << valid.error().message();
    } else {
      // Has to end the test here, since the next line reads the error and a result that passed has
      // none.
      ASSERT_FALSE(valid) << c.name;
      EXPECT_EQ(fields_of(valid.error()), c.expected) << c.name;
    }
  }
}

TEST(JobValidation, TrimsTheEightTextsAndLeavesEverythingElse) {
  JobData data = data_for(kCustomer);
  data.damage_description = "  Hagel  ";
  // U+3000 is the ideographic space and, further down, U+00A0 the no-break space. Trimming must
  // know white space beyond ASCII, and a text made of nothing else becomes absent, not empty.
  data.internal_notes = "\u3000";
  data.scheduled_start = Timestamp{1'714'000'000'123};
  data.case_details.damage_type = " Hagel\u00a0";
  data.case_details.deductible = 15000;
  data.case_details.repair_location = "\n";
  auto valid = validate_job_data(data).value();
  EXPECT_EQ(valid.damage_description, "Hagel");
  EXPECT_EQ(valid.internal_notes, std::nullopt);
  EXPECT_EQ(valid.case_details.damage_type, "Hagel");
  EXPECT_EQ(valid.case_details.repair_location, std::nullopt);
  EXPECT_EQ(valid.case_details.deductible, 15000);
  EXPECT_EQ(valid.scheduled_start, data.scheduled_start);
  EXPECT_EQ(valid.customer_id, kCustomer);
}

// Parsing and reading are separate steps: the text must be well-formed JSON, so a refusal that
// comes back is about the shape or the values and not about syntax. The reader passed in is the
// one for a job's data members alone, without the record's id, status or version.
JsonResult<JobData> read_argument(std::string_view text) {
  auto value = parse_json(text);
  EXPECT_TRUE(value) << text;
  return from_json_value<JobData>(*value, store::read_record_data<Job>);
}

TEST(JobDataArgument, TakesTheObjectAsSentAndRefusesOtherShapes) {
  // Holds an unknown member and a known key in capitals, both to be ignored: keys match by exact
  // case, so "CLAIM_NUMBER" must not replace the claim number read before it.
  auto data = read_argument(R"({"customer_id":"0190f7a1-0000-7000-8000-000000000001","claim_number":"  K-1 ",
      "scheduled_start":"2026-03-01T08:00:00.123456+01:00","deductible":30000,"repair_start":"2026-03-02",
      "repair_end":null,"nonsense":[1,2],"CLAIM_NUMBER":"ignored"})");
  ASSERT_TRUE(data) << data.error().text();
  EXPECT_EQ(data->customer_id, kCustomer);
  EXPECT_EQ(data->case_details.claim_number, "  K-1 ");  // untouched until validation
  // 08:00 at +01:00 is 07:00 UTC, and of the fraction .123456 the milliseconds .123 remain.
  EXPECT_EQ(fmt_timestamp(*data->scheduled_start), "2026-03-01T07:00:00.123Z");
  EXPECT_EQ(data->case_details.deductible, 30000);
  EXPECT_EQ(data->case_details.repair_start, day(2026, 3, 2));
  // An explicit null, as here, and a key left out, as with vehicle_id below, both read as absent.
  EXPECT_EQ(data->case_details.repair_end, std::nullopt);
  EXPECT_EQ(data->vehicle_id, std::nullopt);

  // A null `message` means that just the refusal is checked, not its wording.
  struct Refused {
    const char* text;
    const char* message;
  };
  // "Customer_id" differs in one capital, so it counts as unknown and the required key as missing.
  // The other entries cover null, a bad identifier, an array in place of the object, a fraction
  // and a text for a whole number, a day that February does not have, and a word for an instant.
  const Refused refused[] = {
      {R"({"claim_number":"K"})", "missing field `customer_id`"},
      {R"({"Customer_id":"0190f7a1-0000-7000-8000-000000000001"})", "missing field `customer_id`"},
      {R"({"customer_id":null})", nullptr},
      {R"({"customer_id":"not-a-uuid"})", nullptr},
      {R"(["0190f7a1-0000-7000-8000-000000000001"])", nullptr},
      {R"({"customer_id":"0190f7a1-0000-7000-8000-000000000001","deductible":1.5})", nullptr},
      {R"({"customer_id":"0190f7a1-0000-7000-8000-000000000001","deductible":"100"})", nullptr},
      {R"({"customer_id":"0190f7a1-0000-7000-8000-000000000001","repair_start":"2026-02-30"})", nullptr},
      {R"({"customer_id":"0190f7a1-0000-7000-8000-000000000001","scheduled_start":"tomorrow"})", nullptr},
  };
  for (const auto& r : refused) {
    auto result = read_argument(r.text);
    ASSERT_FALSE(result) << r.text;
    if (r.message) {
      EXPECT_EQ(result.error().text(), r.message) << r.text;
    }
  }
}

TEST(JobDataArgument, CanonicalValueHasAllSixteenKeysSortedAndUntrimmed) {
  auto data = read_argument(
      R"({"customer_id":"0190f7a1-0000-7000-8000-000000000001","damage_type":" Hagel ",
          "scheduled_start":"2026-03-01T08:00:00+01:00"})");
  ASSERT_TRUE(data);
  // Absent members are written as null, not left out. The sorting is by bytes: custom_reference
  // comes before customer_id because '_' (0x5F) is lower than 'e' (0x65).
  EXPECT_EQ(to_compact_text(store::data_value<Job>(*data)),
            R"({"assigned_actor_id":null,"assigned_employee_id":null,"claim_number":null,"custom_reference":null,)"
            R"("customer_id":"0190f7a1-0000-7000-8000-000000000001","damage_description":null,"damage_type":" Hagel ",)"
            R"("deductible":null,"insurance_company":null,"insurance_policy_number":null,"internal_notes":null,)"
            R"("repair_end":null,"repair_location":null,"repair_start":null,)"
            R"("scheduled_start":"2026-03-01T07:00:00.000Z","vehicle_id":null})");
}

// A fixed time and a different identifier for each role, so that a swap of organization and actor
// would show in the record text.
store::OperationContext context() {
  store::OperationContext context;
  context.at = parse_timestamp("2026-03-01T09:30:00.250Z").value();
  context.organization_id = parse_identifier("0190f7a1-0000-7000-8000-0000000000aa").value();
  context.device_id = parse_identifier("0190f7a1-0000-7000-8000-0000000000bb").value();
  context.actor_id = parse_identifier("0190f7a1-0000-7000-8000-0000000000cc").value();
  return context;
}

TEST(JobRecord, NewJobStartsInAnfrageAndWritesEveryKeyInOrder) {
  JobData data = data_for(kCustomer);
  data.damage_description = " Delle ";
  data.case_details.deductible = 0;
  // new_job validates and trims the data itself: " Delle " goes in and "Delle" is expected in the
  // text, while the deductible 0 must stay 0 and not turn into null.
  Job job = new_job(context(), "A-00001", data).value();
  EXPECT_EQ(job.status, store::JobStatus::anfrage);
  EXPECT_EQ(job.meta.version, 1U);
  // The id is drawn anew for each job, so it is taken from the record and spliced into the
  // expected text.
  const std::string id = uuid_string(job.id);
  EXPECT_EQ(store::record_text(job),
            R"({"id":")" + id +
                R"(","organization_id":"0190f7a1-0000-7000-8000-0000000000aa","job_number":"A-00001",)"
                R"("status":"anfrage","completed_at":null,"customer_id":"0190f7a1-0000-7000-8000-000000000001",)"
                R"("vehicle_id":null,"damage_description":"Delle","internal_notes":null,"scheduled_start":null,)"
                R"("assigned_actor_id":null,"assigned_employee_id":null,"damage_type":null,"insurance_company":null,)"
                R"("insurance_policy_number":null,"claim_number":null,"deductible":0,"custom_reference":null,)"
                R"("repair_start":null,"repair_end":null,"repair_location":null,"version":1,)"
                R"("created_at":"2026-03-01T09:30:00.250Z","updated_at":"2026-03-01T09:30:00.250Z",)"
                R"("created_by":"0190f7a1-0000-7000-8000-0000000000cc","updated_by":"0190f7a1-0000-7000-8000-0000000000cc",)"
                R"("archived_at":null})");
}

TEST(JobRecord, NewJobPassesValidationFailuresOn) {
  JobData data = data_for(kCustomer);
  // The same failure as in the validation table, here to show that new_job hands the error back
  // and creates no job.
  data.case_details.deductible = -1;
  auto job = new_job(context(), "A-00001", data);
  ASSERT_FALSE(job);
  EXPECT_EQ(job.error().message(), "validation failed: deductible: must_not_be_negative");
}

TEST(JobRecord, RecordTextReadsBackInAnyKeyOrder) {
  JobData data = data_for(kCustomer);
  data.vehicle_id = new_id();
  data.scheduled_start = Timestamp{1'714'000'000'123};
  data.assigned_employee_id = new_id();
  data.case_details.insurance_company = "HUK";
  data.case_details.repair_start = day(2024, 5, 1);
  data.case_details.repair_end = day(2024, 5, 3);
  Job job = new_job(context(), "A-100000", data).value();
  // A new job has status anfrage, version 1 and no completion time. These are overwritten
  // directly, without the workflow, so that a reader which fell back to such starting values would
  // be noticed.
  job.status = store::JobStatus::abgeschlossen;
  job.completed_at = Timestamp{1'714'100'000'000};
  job.meta.version = 4;
  EXPECT_EQ(from_json_text<Job>(store::record_text(job)).value(), job);

  // Sorted keys (the change payload's order) and unknown members read the same.
  Json sorted = Json(OrderedJson(job));
  sorted["something_new"] = 1;
  EXPECT_EQ(from_json_text<Job>(to_compact_text(sorted)).value(), job);
}

TEST(JobRecord, RecordTextWithoutARequiredKeyIsRefused) {
  Job job = new_job(context(), "A-00001", data_for(kCustomer)).value();
  for (const char* key : {"id", "organization_id", "job_number", "status", "customer_id", "version", "created_by"}) {
    // Rebuilt for each key, so that exactly one is missing at a time.
    Json value = Json(OrderedJson(job));
    value.erase(key);
    auto parsed = from_json_text<Job>(to_compact_text(value));
    ASSERT_FALSE(parsed) << key;
    // Looks for the phrase within the message, so the text around it may differ.
    EXPECT_NE(parsed.error().text().find(fmt::format("missing field `{}`", key)), std::string::npos)
        << parsed.error().text();
  }
  // The key is present this time but names no status.
  Json value = Json(OrderedJson(job));
  value["status"] = "fertig";
  auto parsed = from_json_text<Job>(to_compact_text(value));
  ASSERT_FALSE(parsed);
  EXPECT_NE(parsed.error().text().find("unknown variant `fertig`"), std::string::npos);
}

}  // namespace
}  // namespace korvanta::core
