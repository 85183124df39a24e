// The job commands through the dispatcher, in process, on a real database file: one flow from the
// first job to its audit trail, and the refusals that come before any body runs.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <string>

#include "desktop/tests/test_support.hpp"

namespace korvanta::desktop {
namespace {

// The constructor opens a state but sets up no workspace. A test that needs one calls
// set_up_workspace() first, and the last two tests leave that call out to reach the answers given
// without a workspace or a database.
class JobCommands : public CommandTest {
 protected:
  JobCommands() { open_state(); }

  // The order is fixed: a customer needs the workspace, and the vehicle needs customer_id_ from
  // the answer before it. ok_text and ok expect success, so a failure here shows up at the step
  // that caused it.
  void set_up_workspace() {
    // The third name of the input is the one the audit trail later reports as the actor of each
    // change.
    ok_text("initialize_workspace", R"({"input": ["Dellen-Werkstatt", "PC", "Ina Ober"]})");
    customer_id_ = ok(
        "create_customer",
        Json{{"opId", uuid_string(new_id())},
             {"data",
              {{"kind", "individual"}, {"first_name", "Anna"}, {"last_name", "Maier"}, {"country_code", "DE"}}}})["id"];
    // Make, model and registration number are the three parts of the vehicle_label that get_job is
    // expected to show.
    vehicle_id_ = ok("create_vehicle", Json{{"opId", uuid_string(new_id())},
                                            {"data",
                                             {{"customer_id", customer_id_},
                                              {"make", "VW"},
                                              {"model", "Golf"},
                                              {"registration_number", "B-AB 123"}}}})["id"];
  }

  // Both ids are empty until set_up_workspace() has run.
  std::string customer_id_;
  std::string vehicle_id_;
};

TEST_F(JobCommands, OneJobFromCreationThroughItsStatusesToItsAuditTrail) {
  set_up_workspace();
  // The damage type carries blanks and the start carries a +02:00 offset, to be tidied on the way
  // in. No employee is named, which is why employee_name is null further down.
  const Json created = ok("create_job", Json{{"opId", uuid_string(new_id())},
                                             {"data",
                                              {{"customer_id", customer_id_},
                                               {"vehicle_id", vehicle_id_},
                                               {"damage_type", "  Hagel "},
                                               {"scheduled_start", "2024-05-13T08:00:00+02:00"}}}});
  const std::string id = created["id"];
  // Job numbers count up within the workspace: this first job gets A-00001 and the second one
  // below gets A-00002.
  EXPECT_EQ(created["job_number"], "A-00001");
  EXPECT_EQ(created["status"], "anfrage");
  EXPECT_EQ(created["damage_type"], "Hagel");
  // Times come back in UTC with milliseconds: 08:00 at +02:00 is 06:00Z on the same day.
  EXPECT_EQ(created["scheduled_start"], "2024-05-13T06:00:00.000Z");
  EXPECT_TRUE(created["completed_at"].is_null());

  const Json item = ok("get_job", Json{{"id", id}});
  EXPECT_EQ(item["customer_name"], "Anna Maier");
  EXPECT_EQ(item["vehicle_label"], "VW \u00B7 Golf \u00B7 B-AB 123");
  EXPECT_TRUE(item["employee_name"].is_null());
  // Arrays compare element by element, so the order of the transitions is checked too. The list
  // allows the direct step from anfrage to abgeschlossen that is taken below.
  EXPECT_EQ(item["allowed_transitions"], Json::array({"besichtigung", "kalkulation", "abgeschlossen", "storniert"}));

  // An update replaces the whole data block and must name the version it was based on. Creation
  // left version 1, so a successful update answers version 2.
  const Json updated =
      ok("update_job_details", Json{{"opId", uuid_string(new_id())},
                                    {"id", id},
                                    {"version", 1},
                                    {"data", {{"customer_id", customer_id_}, {"claim_number", "K-1"}}}});
  EXPECT_EQ(updated["version"], 2);
  // The update did not mention vehicle_id, and a field left out is cleared, not kept.
  EXPECT_TRUE(updated["vehicle_id"].is_null());

  // The object form of a status names the same move.
  const Json closed =
      ok("change_job_status",
         Json{{"opId", uuid_string(new_id())}, {"id", id}, {"version", 2}, {"to", {{"abgeschlossen", nullptr}}}});
  EXPECT_EQ(closed["status"], "abgeschlossen");
  EXPECT_FALSE(closed["completed_at"].is_null());
  // The version is right, so the refusal comes from the transition rule. A refused move does not
  // raise the version: the calls after it still meet version 3.
  EXPECT_EQ(
      call("change_job_status",
           Json{{"opId", uuid_string(new_id())}, {"id", id}, {"version", 3}, {"to", "in_bearbeitung"}}),
      error_of("rule", "invalid_transition", "job status transition abgeschlossen -> in_bearbeitung is not allowed"));
  // Version 2 was current before the job was closed and is stale now. The conflict names both
  // versions, 2 as expected and 3 as current.
  EXPECT_EQ(
      call(
          "update_job_details",
          Json{{"opId", uuid_string(new_id())}, {"id", id}, {"version", 2}, {"data", {{"customer_id", customer_id_}}}}),
      error_of("conflict", "job",
               fmt::format("job {} was modified concurrently (expected version 2, current version 3)", id)));
  // A closed job can still be cancelled. This raises the version to 4.
  ok("change_job_status", Json{{"opId", uuid_string(new_id())}, {"id", id}, {"version", 3}, {"to", "storniert"}});
  // Version 4 is the current one, so the answer must come from the freeze on a cancelled job and
  // not from the version check.
  EXPECT_EQ(
      call(
          "update_job_details",
          Json{{"opId", uuid_string(new_id())}, {"id", id}, {"version", 4}, {"data", {{"customer_id", customer_id_}}}}),
      error_of("rule", "job_frozen", "business rule violated: job_frozen"));

  // This job has no start, just a repair end given as a plain date. That date is what brings it
  // into the calendar range below.
  const Json second = ok("create_job", Json{{"opId", uuid_string(new_id())},
                                            {"data", {{"customer_id", customer_id_}, {"repair_end", "2024-05-12"}}}});
  EXPECT_EQ(second["job_number"], "A-00002");

  const Json all = ok("list_jobs", Json::object());
  ASSERT_EQ(all.size(), 2U);
  // The list runs from the highest job number down, so index 1 is the cancelled job, whose
  // transitions are an empty array and not null.
  EXPECT_EQ(all[0]["job_number"], "A-00002");
  EXPECT_EQ(all[1]["allowed_transitions"], Json::array());
  // A null status filters nothing, just like a missing one. A valid status that no job has gives
  // an empty array, not an error.
  EXPECT_EQ(ok("list_jobs", Json{{"status", nullptr}}).size(), 2U);
  EXPECT_EQ(ok("list_jobs", Json{{"status", "storniert"}}).size(), 1U);
  EXPECT_EQ(ok("list_jobs", Json{{"status", "bezahlt"}}), Json::array());

  // The cancelled job is never in the calendar, whatever its dates.
  const Json calendar = ok("calendar_jobs", Json{{"from", "2024-05-10"}, {"to", "2024-05-12"}});
  // The repair end of 2024-05-12 equals the end of the range, so the last day counts as inside.
  ASSERT_EQ(calendar.size(), 1U);
  EXPECT_EQ(calendar[0]["id"], second["id"]);

  // Four entries for four successful writes: created, updated, closed, cancelled. The three
  // refused calls in between left no trace. Entries run from oldest to newest.
  const Json trail = ok("audit_trail", Json{{"entityType", "job"}, {"entityId", id}});
  ASSERT_EQ(trail.size(), 4U);
  EXPECT_EQ(trail[0]["actor"], "Ina Ober");
  EXPECT_EQ(trail[0]["action"], "created");
  EXPECT_TRUE(trail[0]["details"].is_null());
  EXPECT_EQ(trail[1]["action"], "updated");
  // The entry carries the same time as updated_at of the changed job and the version after the
  // change. The parentheses around the Json value are needed because commas inside braces would
  // otherwise split the macro arguments.
  EXPECT_EQ(trail[2], (Json{{"at", closed["updated_at"]},
                            {"actor", "Ina Ober"},
                            {"version", 3},
                            {"action", "status_changed"},
                            {"details", {{"from", "anfrage"}, {"to", "abgeschlossen"}}}}));
  EXPECT_EQ(trail[3]["details"], (Json{{"from", "abgeschlossen"}, {"to", "storniert"}}));
  // Read as raw text, so that the order of the keys counts: `at` comes first in each entry's
  // object as written.
  const std::string trail_text = call("audit_trail", Json{{"entityType", "job"}, {"entityId", id}});
  EXPECT_TRUE(trail_text.starts_with(R"(ok [{"at":")")) << trail_text;
}

// The workspace exists here, so no row can fail for lack of one. The rows that expect "ok []" mark
// the border: their arguments pass the checks and simply match nothing.
TEST_F(JobCommands, RefusalsBeforeTheBodyRuns) {
  set_up_workspace();
  // A well-formed id that belongs to no record. It passes the id check, so get_job gets as far as
  // not_found with it.
  const std::string op = uuid_string(new_id());
  struct Case {
    const char* command;
    std::string args;
    std::string expected;
  };
  // Doubled braces in the fmt strings stand for single ones. Rows with two bad values fix the
  // order of checks: `fertig` is reported before bad-id because arguments are decoded before ids
  // are parsed, and bad-op before bad-id because opId is parsed first. Names are case-sensitive,
  // as `Customer_id` and `Bezahlt` show, and 1e0 is refused as a floating point number although it
  // equals 1. A calendar range that ends before it starts is empty, not an error.
  const Case cases[] = {
      {"create_job", fmt::format(R"({{"opId":"{}","data":["{}"]}})", op, customer_id_),
       bad_arg("data", "create_job", "invalid type: sequence, expected struct JobData")},
      {"create_job", fmt::format(R"({{"opId":"{}","data":{{"Customer_id":"{}"}}}})", op, customer_id_),
       bad_arg("data", "create_job", "missing field `customer_id`")},
      {"create_job", fmt::format(R"({{"opId":"nope","data":{{"customer_id":"{}"}}}})", customer_id_),
       error_of("validation", "invalid_id", "invalid id nope")},
      {"change_job_status", R"({"opId":"bad-op","id":"bad-id","version":1,"to":"storniert"})",
       error_of("validation", "invalid_id", "invalid id bad-op")},
      {"change_job_status", fmt::format(R"({{"opId":"{}","id":"bad-id","version":1,"to":"fertig"}})", op),
       bad_arg(
           "to", "change_job_status",
           "unknown variant `fertig`, expected one of `anfrage`, `besichtigung`, `kalkulation`, `angebot_erstellt`, "
           "`freigegeben`, `eingeplant`, `in_bearbeitung`, `qualitaetskontrolle`, `abgeschlossen`, "
           "`abgerechnet`, `bezahlt`, `storniert`")},
      {"update_job_details", fmt::format(R"({{"opId":"{}","id":"{}","version":1e0,"data":{{}}}})", op, op),
       bad_arg("version", "update_job_details", "invalid type: floating point `1.0`, expected i64")},
      {"list_jobs", R"({"status":"Bezahlt"})",
       bad_arg("status", "list_jobs",
               "unknown variant `Bezahlt`, expected one of `anfrage`, `besichtigung`, `kalkulation`, "
               "`angebot_erstellt`, `freigegeben`, `eingeplant`, `in_bearbeitung`, `qualitaetskontrolle`, "
               "`abgeschlossen`, `abgerechnet`, `bezahlt`, `storniert`")},
      {"get_job", R"({"id":"123"})", error_of("validation", "invalid_id", "invalid id 123")},
      {"get_job", fmt::format(R"({{"id":"{}"}})", op), error_of("not_found", "job", "job not found")},
      {"calendar_jobs", R"({"from":"2024-02-30","to":"x"})", error_of("validation", "invalid_date", "2024-02-30")},
      {"calendar_jobs", R"({"from":"2024-13-01","to":"2024-01-01"})",
       error_of("validation", "invalid_date", "2024-13-01")},
      {"calendar_jobs", R"({"from":"2024-02-01","to":"2024/02/03"})",
       error_of("validation", "invalid_date", "2024/02/03")},
      {"calendar_jobs", R"({"from":"2024-05-12","to":"2024-05-10"})", "ok []"},
      {"audit_trail", R"({"entityType":"employee","entityId":"x"})",
       error_of("validation", "invalid_entity_type", "employee")},
      {"audit_trail", R"({"entityType":"Job","entityId":"x"})", error_of("validation", "invalid_entity_type", "Job")},
      {"audit_trail", R"({"entityType":"job","entityId":"x"})", "ok []"},
  };
  for (const auto& c : cases) EXPECT_EQ(call_text(c.command, c.args), c.expected) << c.command << " " << c.args;
}

// All arguments are well formed, so each call gets through to its body. The customer id in
// create_job is unknown, yet the workspace rule answers first.
TEST_F(JobCommands, WithoutAWorkspaceTheBodiesAnswerItsRule) {
  const std::string expected =
      error_of("rule", "workspace_not_initialized", "business rule violated: workspace_not_initialized");
  EXPECT_EQ(call_text("list_jobs"), expected);
  EXPECT_EQ(
      call("create_job", Json{{"opId", uuid_string(new_id())}, {"data", {{"customer_id", uuid_string(new_id())}}}}),
      expected);
  EXPECT_EQ(call_text("calendar_jobs", R"({"from":"2024-05-10","to":"2024-05-12"})"), expected);
}

// One valid id serves as operation, job and customer id, so no argument check can answer before
// the missing database does.
TEST_F(JobCommands, WithoutADatabaseEveryJobCommandIsUnavailable) {
  close_database(*state_);
  const std::string unavailable = error_of("unavailable", "database_unavailable", "database is not open");
  const std::string id = uuid_string(new_id());
  EXPECT_EQ(call_text("list_jobs"), unavailable);
  EXPECT_EQ(call("get_job", Json{{"id", id}}), unavailable);
  EXPECT_EQ(call("create_job", Json{{"opId", id}, {"data", {{"customer_id", id}}}}), unavailable);
  EXPECT_EQ(call("change_job_status", Json{{"opId", id}, {"id", id}, {"version", 1}, {"to", "storniert"}}),
            unavailable);
  EXPECT_EQ(call("audit_trail", Json{{"entityType", "job"}, {"entityId", id}}), unavailable);
  // The checks that need no store still come first.
  EXPECT_EQ(call_text("calendar_jobs", R"({"from":"x","to":"y"})"), error_of("validation", "invalid_date", "x"));
}

}  // namespace
}  // namespace korvanta::desktop
