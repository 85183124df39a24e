// The job commands through the built harness binary: three runs on one data folder, so that what
// one process wrote is read back, repeated and moved on by the next.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/json.hpp"
#include "desktop/harness/tests/harness_run.hpp"

namespace korvanta::desktop::harness {
namespace {

using testing::request;
using testing::TempFolder;

// Ids travel from the answers of one run into the requests of the next, which is why the work is
// split. The first run yields the customer id, the second creates the job on its own and keeps the
// raw answer line, and the third repeats that creation before it changes the status and reads the
// job in four ways. Within the third run the order counts: the second status change names the
// version that the first one produced, and the reads expect the job already moved.
std::vector<Json> run(const TempFolder& folder, const std::vector<Json>& requests) {
  return testing::run_requests(folder.path(), requests);
}

TEST(JobRoundTrip, WhatOneRunCreatesTheNextRepeatsMovesAndLists) {
  TempFolder folder;
  const std::string customer_op = "0190f7a1-0000-7000-8000-00000000c001";
  const std::string job_op = "0190f7a1-0000-7000-8000-00000000a001";
  const Json customer_data = {{"kind", "business"}, {"company_name", "Autohaus Nord"}, {"country_code", "DE"}};

  // The last request has two wrong ids, since `customer_op` is an operation id and not the
  // customer's own. The answer names J-1, so the operation id is the one reported.
  auto first = run(folder, {
                               request("initialize_workspace", {{"input", {"Dellen-Werkstatt", "PC", "Ina Ober"}}}),
                               request("create_customer", {{"opId", customer_op}, {"data", customer_data}}),
                               request("create_job", {{"opId", "J-1"}, {"data", {{"customer_id", customer_op}}}}),
                           });
  ASSERT_EQ(first.size(), 3U);
  // The customer's id is taken from the answer, because it is not the operation id that was sent.
  const std::string customer_id = first[1]["ok"]["id"];
  EXPECT_EQ(
      first[2]["error"],
      (Json{{"kind", "validation"}, {"code", "invalid_id"}, {"message", "invalid id J-1"}, {"fields", Json::array()}}));

  // The repair runs through the whole of May, while the calendar is later asked for 10 to 12 May.
  // The job has to be found by overlap, as neither its start nor its end lies in that window.
  const Json job_data = {{"customer_id", customer_id}, {"repair_start", "2024-05-01"}, {"repair_end", "2024-05-31"}};
  // The record text keeps its declared key order on the wire.
  const std::string create = to_compact_text(request("create_job", {{"opId", job_op}, {"data", job_data}}));
  auto second = testing::run_harness(folder.path(), {create});
  ASSERT_EQ(second.size(), 1U);
  // The id and the timestamps change from run to run, so the line is checked in fixed pieces: its
  // start, the stretch after the id, and its end.
  EXPECT_TRUE(second[0].starts_with(R"({"ok":{"id":")")) << second[0];
  EXPECT_NE(second[0].find(R"(,"job_number":"A-00001","status":"anfrage","completed_at":null,"customer_id":")"),
            std::string::npos)
      << second[0];
  EXPECT_TRUE(second[0].ends_with(R"(,"archived_at":null}})")) << second[0];
  const Json created = parse_json(second[0]).value()["ok"];
  // The refused creation in the first run used up no number, so this job still gets the first one.
  EXPECT_EQ(created["job_number"], "A-00001");
  const std::string id = created["id"];

  // The first status change expects version 1 and leaves version 2. The second sends 2, which is
  // current, so its refusal comes from the transition and not from a stale version.
  auto third = run(
      folder,
      {
          request("create_job", {{"opId", job_op}, {"data", job_data}}),
          request(
              "change_job_status",
              {{"opId", "0190f7a1-0000-7000-8000-00000000a002"}, {"id", id}, {"version", 1}, {"to", "besichtigung"}}),
          request(
              "change_job_status",
              {{"opId", "0190f7a1-0000-7000-8000-00000000a003"}, {"id", id}, {"version", 2}, {"to", "besichtigung"}}),
          request("get_job", {{"id", id}}),
          request("list_jobs", {{"status", "besichtigung"}}),
          request("calendar_jobs", {{"from", "2024-05-10"}, {"to", "2024-05-12"}}),
          request("audit_trail", {{"entityType", "job"}, {"entityId", id}}),
      });
  ASSERT_EQ(third.size(), 7U);
  EXPECT_EQ(third[0]["ok"], created);  // the repeat in another process answers the stored job
  EXPECT_EQ(third[1]["ok"]["status"], "besichtigung");
  EXPECT_EQ(third[1]["ok"]["version"], 2);
  EXPECT_EQ(third[2]["error"], (Json{{"kind", "rule"},
                                     {"code", "invalid_transition"},
                                     {"message", "job status transition besichtigung -> besichtigung is not allowed"},
                                     {"fields", Json::array()}}));
  EXPECT_EQ(third[3]["ok"]["customer_name"], "Autohaus Nord");
  // The list is compared in order. The current status is not in it, in line with the refused move
  // from `besichtigung` to itself.
  EXPECT_EQ(third[3]["ok"]["allowed_transitions"], Json::array({"kalkulation", "abgeschlossen", "storniert"}));
  ASSERT_EQ(third[4]["ok"].size(), 1U);
  EXPECT_EQ(third[4]["ok"][0]["id"], id);
  // The window of 10 to 12 May lies inside the repair dates, and the job is listed once.
  ASSERT_EQ(third[5]["ok"].size(), 1U);
  const Json trail = third[6]["ok"];
  // Four job writes were sent over the runs: the creation, its repeat, the accepted move and the
  // refused one. Two entries show that neither the repeat nor the refusal was recorded.
  ASSERT_EQ(trail.size(), 2U);
  // The actor is the person named when the workspace was set up in the first run; no later request
  // names one.
  EXPECT_EQ(trail[1]["actor"], "Ina Ober");
  EXPECT_EQ(trail[1]["details"], (Json{{"from", "anfrage"}, {"to", "besichtigung"}}));
}

}  // namespace
}  // namespace korvanta::desktop::harness
