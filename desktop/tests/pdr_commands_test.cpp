// The PDR setting, work catalog, calculation and case commands through the dispatcher, in process,
// on a real database file: the argument refusals that come before any body, the setting and
// catalog round trips, a save flow with a conflict and a replay, and the case view.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <string>

#include "base/money.hpp"
#include "core/customer_service.hpp"
#include "desktop/tests/test_support.hpp"
#include "store/records/job.hpp"
#include "store/rows/record_row.hpp"
#include "store/workspace.hpp"

namespace korvanta::desktop {
namespace {

// Serves twice: as the exact bytes answered while no setting is saved, and as a complete, readable
// input for the argument cases. Key order and spacing therefore matter. Percentages are text,
// amounts are numbers.
constexpr std::string_view kZeroSettings =
    R"({"hourly_rate":0,"labour_unit":"hours","aluminium_surcharge_percent":"0","adhesive_surcharge_percent":"0",)"
    R"("consumables_percent":"0","rates":{"general_pdr":0,"labour":0,"paint":0,"paint_material_percent":"0",)"
    R"("extra_work":0,"incidentals":0,"rental_car_per_day":0}})";

// The constructor opens the state but creates no workspace; that happens in the first set_up_job,
// so a test calls it before any command that needs one.
class PdrCommands : public CommandTest {
 protected:
  PdrCommands() { open_state(); }

  // The workspace, one customer and one job of the given status, written directly.
  std::string set_up_job(store::JobStatus status = store::JobStatus::kalkulation) {
    auto guard = state_->lock_store();
    auto& store = guard.store();
    // Workspace and customer are made on the first call alone. Later calls find the workspace and
    // reuse context_ and customer_, so several jobs of one test belong to the same customer.
    if (!store::load_workspace(store).value()) {
      store::create_workspace(store, {"Dellen-Werkstatt", "PC", "Ina Ober"}).value();
      context_ = store::operation_context(store).value();
      store::CustomerData customer;
      customer.first_name = "Anna";
      customer.last_name = "Maier";
      customer.country_code = "DE";
      customer_ =
          store::write_transaction(
              store, [&](store::Transaction& tx) { return core::customer_create(tx, context_, new_id(), customer); })
              .value()
              .id;
    }
    store::Job job;
    job.id = new_id();
    job.organization_id = context_.organization_id;
    // Counts up before use: the first job is A-00001, the second A-00002, so jobs of one test get
    // different numbers.
    job.job_number = fmt::format("A-{:05}", ++jobs_);
    job.status = status;
    job.data.customer_id = customer_;
    job.meta = new_record_meta(context_.at, context_.actor_id);
    // Inserting the row directly lets a job start in any status, such as bezahlt, without going
    // through the steps that would lead there.
    store::write_transaction(store, [&](store::Transaction& tx) { return store::insert_row(tx, job); }).value();
    // Returned without quotes, unlike op(), so callers put the quotes into their own format
    // strings.
    return uuid_string(job.id);
  }

  static std::string op() { return json_string_text(uuid_string(new_id())); }

  // Empty until the first set_up_job fills it, as is customer_.
  store::OperationContext context_;
  Identifier customer_;
  int jobs_ = 0;
};

// One panel with a fixed price, surcharges at zero, consumables off and no further items, so the
// net total equals the amount passed in: 12000 gives 12000. A test can thus tell saved versions
// apart by their totals.
std::string calculation(Money amount) {
  return fmt::format(
      R"({{"labour_unit":"hours","hourly_rate":9000,"aluminium_surcharge_percent":"0","adhesive_surcharge_percent":"0",)"
      R"("consumables_percent":"0","apply_consumables":false,"panels":[{{"panel":"dach","aluminium":false,)"
      R"("adhesive":false,"dent_count":3,"pricing":{{"kind":"price","amount":{}}},"note":null}}],"items":[]}})",
      amount);
}

TEST_F(PdrCommands, ArgumentsAreTakenInOrderBeforeAnyBodyRuns) {
  set_up_job();
  const std::string settings = std::string(kZeroSettings);
  struct Case {
    std::string command;
    std::string args;
    std::string answer;
  };
  // Many cases carry more than one bad value, and the answer shows which is met first. Arguments
  // are read before ids are checked: with opId "x" and settings lacking labour_unit, the settings
  // error wins. Among ids, opId comes before jobId, so "o" is reported ahead of "j". The version
  // 9223372036854775808 is one more than a signed 64-bit integer can hold.
  const Case cases[] = {
      {"update_pdr_settings", R"({"settings":)" + settings + "}",
       bad_arg("opId", "update_pdr_settings", "command update_pdr_settings missing required key opId")},
      {"update_pdr_settings", R"({"opId":"x","expectedVersion":9223372036854775808,"settings":)" + settings + "}",
       bad_arg("expectedVersion", "update_pdr_settings", "invalid value: integer `9223372036854775808`, expected i64")},
      {"update_pdr_settings", R"({"opId":"x","expectedVersion":1.5,"settings":)" + settings + "}",
       bad_arg("expectedVersion", "update_pdr_settings", "invalid type: floating point `1.5`, expected i64")},
      {"update_pdr_settings", R"({"opId":"x","settings":{"hourly_rate":1}})",
       bad_arg("settings", "update_pdr_settings", "missing field `labour_unit`")},
      {"update_pdr_settings", R"({"opId":"x","settings":)" + settings + "}",
       error_of("validation", "invalid_id", "invalid id x")},
      {"update_work_catalog", R"({"opId":"y","expectedVersion":null,"catalog":{"groups":[]}})",
       error_of("validation", "invalid_id", "invalid id y")},
      {"install_starter_catalog", R"({"opId":"z"})", error_of("validation", "invalid_id", "invalid id z")},
      {"save_calculation", R"({"opId":)" + op() + R"(,"jobId":"j","data":)" + calculation(1) + "}",
       error_of("validation", "invalid_id", "invalid id j")},
      {"save_calculation", R"({"opId":"o","jobId":"j","data":)" + calculation(1) + "}",
       error_of("validation", "invalid_id", "invalid id o")},
      {"save_calculation", R"({"opId":"o","jobId":"j","data":{"labour_unit":"hours"}})",
       bad_arg("data", "save_calculation", "missing field `hourly_rate`")},
      {"get_case", R"({"id":"c"})", error_of("validation", "invalid_id", "invalid id c")},
      {"get_case", R"({"id":)" + op() + "}", error_of("not_found", "job", "job not found")},
      {"create_draft_from_calculation", R"({"opId":"o","jobId":"j","taxCode":""})",
       error_of("validation", "invalid_id", "invalid id o")},
      {"create_draft_from_calculation", R"({"opId":)" + op() + R"(,"jobId":"j","taxCode":""})",
       error_of("validation", "invalid_id", "invalid id j")},
  };
  // The command and its arguments are printed on a mismatch, because several cases share a
  // command.
  for (const auto& c : cases) EXPECT_EQ(call_text(c.command, c.args), c.answer) << c.command << " " << c.args;
}

TEST_F(PdrCommands, SettingsAndCatalogRoundTrips) {
  set_up_job();
  // Reading a setting that was never saved is no error: it answers the zero values with a null
  // version, and the catalog likewise answers an empty list of groups.
  EXPECT_EQ(call_text("get_pdr_settings", "{}"), fmt::format(R"(ok {{"value":{},"version":null}})", kZeroSettings));
  EXPECT_EQ(call_text("get_work_catalog", "{}"), R"(ok {"value":{"groups":[]},"version":null})");

  // The settings as an array of their fields; an absent and a null expected version are alike.
  const std::string first = op();
  // The rates array has just its first element; the six left out are filled with zero, as the read
  // further down shows.
  const std::string as_array = R"([9000,"aw12","10","5","3",[9500]])";
  EXPECT_EQ(call_text("update_pdr_settings", R"({"opId":)" + first + R"(,"settings":)" + as_array + "}"), "ok 1");
  // The same operation id with the same request is a replay: it answers version 1 again instead of
  // saving a version 2 or reporting a conflict.
  EXPECT_EQ(
      call_text("update_pdr_settings", R"({"opId":)" + first + R"(,"expectedVersion":null,"settings":)" + as_array + "}"),
      "ok 1");
  // The same settings under a new operation id are a new request. The absent version counts as 0
  // while the row is at 1, so it conflicts.
  EXPECT_EQ(call_text("update_pdr_settings", R"({"opId":)" + op() + R"(,"settings":)" + as_array + "}"),
            error_of("conflict", "setting",
                     "setting pdr.settings was modified concurrently (expected version 0, current version 1)"));
  // Version 1 is the current one, so there is no conflict to report. The refusal comes from
  // reusing the operation id with a request that differs from the recorded one. Parsing the id
  // takes off its JSON quotes for the message.
  EXPECT_EQ(call_text("update_pdr_settings", R"({"opId":)" + first + R"(,"expectedVersion":1,"settings":)" + as_array + "}"),
            error_of("rule", "idempotency_mismatch",
                     fmt::format("operation {} was already applied with a different request",
                                 parse_json(first).value().get<std::string>())));
  EXPECT_EQ(call_text("get_pdr_settings", "{}"),
            R"(ok {"value":{"hourly_rate":9000,"labour_unit":"aw12","aluminium_surcharge_percent":"10",)"
            R"("adhesive_surcharge_percent":"5","consumables_percent":"3","rates":{"general_pdr":9500,"labour":0,)"
            R"("paint":0,"paint_material_percent":"0","extra_work":0,"incidentals":0,"rental_car_per_day":0}},)"
            R"("version":1})");

  // One item breaks three rules and all three are reported together, in the order key,
  // description, unit_price, with the same order in the message and in the list.
  EXPECT_EQ(call_text("update_work_catalog",
                 R"({"opId":)" + op() +
                     R"(,"catalog":{"groups":[{"name":"Dach","section":"labour","items":[{"key":"","description":"",)"
                     R"("unit_price":-1}]}]}})"),
            error_of("validation", "validation_failed",
                     "validation failed: groups.items.key: duplicate, groups.items.description: required, "
                     "groups.items.unit_price: must_not_be_negative",
                     R"([{"code":"duplicate","field":"groups.items.key"},{"code":"required",)"
                     R"("field":"groups.items.description"},{"code":"must_not_be_negative",)"
                     R"("field":"groups.items.unit_price"}])"));
  // The array form nested: the outer array is the catalog, the next one its list of groups, the
  // third a single group of name, section, null and an empty item list.
  EXPECT_EQ(call_text("update_work_catalog", R"({"opId":)" + op() + R"(,"catalog":[[["Dach","paint",null,[]]]]})"), "ok 1");

  // install_starter_catalog answers as get_work_catalog does, read after the write.
  const std::string installed = call_text("install_starter_catalog", R"({"opId":)" + op() + "}");
  EXPECT_EQ(installed, call_text("get_work_catalog", "{}"));
  const Json catalog = parse_json(std::string_view(installed).substr(3)).value();
  // The catalog saved just above has one group without items. It does not block the install, which
  // writes over version 1 and so makes version 2.
  EXPECT_EQ(catalog["version"], 2);
  EXPECT_EQ(catalog["value"]["groups"].size(), 44u);
  // A new operation id keeps this from being a replay, so the now filled catalog is what refuses
  // it.
  EXPECT_EQ(call_text("install_starter_catalog", R"({"opId":)" + op() + "}"),
            error_of("rule", "catalog_not_empty", "business rule violated: catalog_not_empty"));
}

TEST_F(PdrCommands, SaveFlowWithAConflictAndAReplay) {
  const std::string job = set_up_job();
  // The operation id comes with its quotes and the expected version is raw JSON, so "null" means
  // that no saved calculation is expected.
  auto save = [&](const std::string& op_id, std::string_view expected, Money amount) {
    return call_text("save_calculation", fmt::format(R"({{"opId":{},"jobId":"{}","expectedVersion":{},"data":{}}})", op_id,
                                                job, expected, calculation(amount)));
  };
  const std::string first = op();
  const std::string saved = save(first, "null", 12000);
  ASSERT_TRUE(saved.starts_with("ok ")) << saved;
  const Json answer = parse_json(std::string_view(saved).substr(3)).value();
  EXPECT_EQ(answer["calculation"]["version"], 1);
  EXPECT_EQ(answer["calculation"]["job_id"], job);
  EXPECT_EQ(answer["totals"]["net_total"], 12000);
  // Made by the save, so it has to be read from the answer before the conflict messages below can
  // be spelled out.
  const std::string id = answer["calculation"]["id"];
  // The answer's keys stand in record order.
  EXPECT_TRUE(saved.starts_with(R"(ok {"calculation":{"id":)")) << saved;

  // A calculation exists by now, so expecting none is a conflict, reported as version 0 against 1.
  EXPECT_EQ(save(op(), "null", 1),
            error_of("conflict", "job_calculation",
                     fmt::format("job_calculation {} was modified concurrently (expected version 0, current version 1)",
                                 id)));
  // Expecting the current version lets the save through and moves the record to 2, which makes the
  // same "1" stale in the next call.
  EXPECT_TRUE(save(op(), "1", 13000).starts_with("ok ")) << "second save";
  EXPECT_EQ(save(op(), "1", 14000),
            error_of("conflict", "job_calculation",
                     fmt::format("job_calculation {} was modified concurrently (expected version 1, current version 2)",
                                 id)));
  // The first save again: the record and totals as they were then.
  EXPECT_EQ(save(first, "null", 12000), saved);

  // A second job in the same workspace, already paid. The answer is job_frozen and says nothing of
  // the amount of -5, so the job's status decides here.
  const std::string frozen = set_up_job(store::JobStatus::bezahlt);
  EXPECT_EQ(
      call_text("save_calculation", fmt::format(R"({{"opId":{},"jobId":"{}","data":{}}})", op(), frozen, calculation(-5))),
      error_of("rule", "job_frozen", "business rule violated: job_frozen"));
}

TEST_F(PdrCommands, CaseViewWithAndWithoutSavedCalculation) {
  const std::string job = set_up_job();
  const std::string empty = call_text("get_case", fmt::format(R"({{"id":"{}"}})", job));
  ASSERT_TRUE(empty.starts_with("ok ")) << empty;
  const Json fresh = parse_json(std::string_view(empty).substr(3)).value();
  EXPECT_EQ(fresh["job"]["id"], job);
  EXPECT_EQ(fresh["job"]["customer_name"], "Anna Maier");
  // With nothing saved there is no version, yet data and totals are still present: an empty panel
  // list, hours as the unit and a net total of 0.
  EXPECT_TRUE(fresh["calculation_version"].is_null());
  EXPECT_EQ(fresh["data"]["labour_unit"], "hours");
  EXPECT_EQ(fresh["data"]["panels"], Json::array());
  EXPECT_EQ(fresh["totals"]["net_total"], 0);
  EXPECT_EQ(fresh["revisions"], Json::array());
  EXPECT_EQ(to_compact_text(fresh["catalog"]), R"({"groups":[]})");
  EXPECT_TRUE(fresh["catalog_version"].is_null());
  // No settings were saved in this test, and set_up_job does not save any either.
  EXPECT_EQ(fresh["settings_configured"], false);
  EXPECT_EQ(fresh["photo_count"], 0);
  // The nine keys in their order.
  const std::string keys[] = {"job",
                              "calculation_version",
                              "data",
                              "totals",
                              "revisions",
                              "catalog",
                              "catalog_version",
                              "settings_configured",
                              "photo_count"};
  // Each search starts where the previous key was found, so a key that stood earlier than its
  // predecessor would not be found and the test would stop with its name. The quotes and colon
  // keep "catalog" from matching inside "catalog_version".
  std::size_t at = 0;
  for (const auto& key : keys) {
    const auto found = empty.find("\"" + key + "\":", at);
    ASSERT_NE(found, std::string::npos) << key;
    at = found;
  }

  // Three saves in a row, each expecting the version the one before it made: null, 1, 2. The
  // amounts 1000, 2000 and 3000 mark which save a total comes from.
  for (int i = 1; i <= 3; ++i) {
    const std::string expected = i == 1 ? "null" : std::to_string(i - 1);
    // Stops at the first failed save, since the next one expects the version this one should have
    // made.
    ASSERT_TRUE(call_text("save_calculation", fmt::format(R"({{"opId":{},"jobId":"{}","expectedVersion":{},"data":{}}})",
                                                     op(), job, expected, calculation(1000 * i)))
                    .starts_with("ok "));
  }
  const std::string saved = call_text("get_case", fmt::format(R"({{"id":"{}"}})", job));
  const Json view = parse_json(std::string_view(saved).substr(3)).value();
  EXPECT_EQ(view["calculation_version"], 3);
  EXPECT_EQ(view["totals"]["net_total"], 3000);
  // The current state counts as a revision too, so three saves give three entries. They run from
  // newest to oldest: index 0 is version 3 with 3000, index 2 is version 1.
  ASSERT_EQ(view["revisions"].size(), 3u);
  EXPECT_EQ(view["revisions"][0]["version"], 3);
  EXPECT_EQ(view["revisions"][0]["net_total"], 3000);
  // The view shows a person's name, not an id; it is the one given when set_up_job created the
  // workspace.
  EXPECT_EQ(view["revisions"][0]["saved_by"], "Ina Ober");
  EXPECT_EQ(view["revisions"][2]["version"], 1);
  // The time itself varies from run to run, so just its closing Z, the mark for UTC, is checked.
  EXPECT_TRUE(view["revisions"][2]["saved_at"].get<std::string>().ends_with("Z"));
}

}  // namespace
}  // namespace korvanta::desktop
