// The PDR settings and work catalog services, saving calculations with their revisions, and the
// case view, run as the command bodies run them: on a store with a workspace, one transaction each.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <functional>
#include <regex>
#include <string>
#include <vector>

#include "base/identifier.hpp"
#include "core/case_view.hpp"
#include "core/customer_service.hpp"
#include "core/pdr/calculation_service.hpp"
#include "core/pdr/settings_service.hpp"
#include "core/pdr/starter_catalog.hpp"
#include "core/pdr/totals_json.hpp"
#include "core/tests/frame_fixture.hpp"
#include "core/tests/ok.hpp"
#include "store/records/panel_pricing_json.hpp"
#include "store/records/record_json.hpp"
#include "store/rows/calculation_rows.hpp"
#include "store/rows/record_row.hpp"
#include "store/rows/record_row_json.hpp"

namespace korvanta::core::pdr {
namespace {

using testing::error_of;
using testing::ok;

// The three readers below turn the JSON reader's result into a Result before ok unwraps it, so a
// typo in a test's JSON surfaces as a failure of that test.
store::PdrSettings settings_of(std::string_view text) { return ok(Result<store::PdrSettings>(from_json_text<store::PdrSettings>(text))); }
store::WorkCatalog catalog_of(std::string_view text) { return ok(Result<store::WorkCatalog>(from_json_text<store::WorkCatalog>(text))); }
store::CalculationData data_of(std::string_view text) { return ok(Result<store::CalculationData>(from_json_text<store::CalculationData>(text))); }

// Shared baseline with distinct rates, so that a mix-up between two of them would change the
// compared text.
constexpr std::string_view kSettings =
    R"({"hourly_rate":9000,"labour_unit":"aw10","aluminium_surcharge_percent":"25","adhesive_surcharge_percent":"10",)"
    R"("consumables_percent":"3.5","rates":{"general_pdr":9500,"labour":8000,"paint":10000,"paint_material_percent":"40",)"
    R"("extra_work":7000,"incidentals":6000,"rental_car_per_day":4500}})";

// A calculation whose net total is the price of its one panel.
store::CalculationData priced(Money amount, std::string_view note = "Hagel") {
  // Doubled braces are literal ones for fmt; the two single pairs take the amount and the note.
  // The note goes in unescaped, so it must not contain quotes or backslashes. Surcharges and
  // consumables are 0 and there are no items, so priced(12000) has a net total of 12000.
  return data_of(fmt::format(
      R"({{"labour_unit":"hours","hourly_rate":9000,"aluminium_surcharge_percent":"0","adhesive_surcharge_percent":"0",)"
      R"("consumables_percent":"0","apply_consumables":false,"panels":[{{"panel":"dach","aluminium":false,)"
      R"("adhesive":false,"dent_count":3,"pricing":{{"kind":"price","amount":{}}},"note":"{}"}}],"items":[]}})",
      amount, note));
}

class PdrServices : public ::testing::Test {
 protected:
  // The order matters: the context is read from the store after the workspace exists, and creating
  // the customer needs that context. Jobs from add_job then refer to the customer stored here.
  void SetUp() override {
    workspace = ok(store::create_workspace(store(), {"Dellen-Werkstatt", "Werkbank", "Mia Inhaberin"}));
    context = ok(store::operation_context(store()));
    store::CustomerData customer;
    customer.first_name = "Anna";
    customer.last_name = "Maier";
    customer.country_code = "DE";
    customer_id = ok(store::write_transaction(store(), [&](store::Transaction& tx) {
                    return customer_create(tx, context, new_id(), customer);
                  })).id;
  }

  // The method shares its name with the namespace. That works because the name before "::" is
  // looked up among namespaces and types only, so store::Job still means the namespace inside this
  // class.
  store::Store& store() { return db.store(); }

  // Inserts the row directly instead of going through a service, so a test can place a job in
  // whichever status it needs, including those that no longer accept a calculation. Numbers run
  // A-1, A-2 and so on within one test, as each test gets a new fixture.
  Identifier add_job(store::JobStatus status = store::JobStatus::kalkulation) {
    store::Job job;
    job.id = new_id();
    job.organization_id = context.organization_id;
    job.job_number = "A-" + std::to_string(++jobs);
    job.status = status;
    job.data.customer_id = customer_id;
    job.meta = new_record_meta(context.at, context.actor_id);
    ok(store::write_transaction(store(), [&](store::Transaction& tx) { return store::insert_row(tx, job); }));
    return job.id;
  }

  // The bodies as the commands run them, with the workspace's context.
  Result<std::uint64_t> update_settings(const Identifier& op, std::optional<std::uint64_t> expected,
                                        const store::PdrSettings& settings) {
    return store::write_transaction(
        store(), [&](store::Transaction& tx) { return pdr_settings_update(tx, context, op, expected, settings); });
  }
  Result<std::uint64_t> update_catalog(const Identifier& op, std::optional<std::uint64_t> expected,
                                       const store::WorkCatalog& catalog) {
    return store::write_transaction(
        store(), [&](store::Transaction& tx) { return work_catalog_update(tx, context, op, expected, catalog); });
  }
  Result<VersionedValue<store::PdrSettings>> read_settings() {
    return read_txn_pdr_settings(store(), context.organization_id);
  }
  Result<VersionedValue<store::WorkCatalog>> read_catalog() { return read_txn_work_catalog(store(), context.organization_id); }
  // The write, then the answer read afresh, as the command's frame runs them.
  Result<VersionedValue<store::WorkCatalog>> install(const Identifier& op) {
    // TRY leaves the method with the error if the write fails. On success the version it returns
    // is dropped, because the catalog read afterwards brings its own; for a replayed operation
    // that may be a later one.
    TRY(store::write_transaction(store(),
                                 [&](store::Transaction& tx) { return work_catalog_install_starter(tx, context, op); }));
    return read_catalog();
  }
  Result<SavedCalculation> save(const Identifier& op, const Identifier& job, std::optional<std::uint64_t> expected,
                                const store::CalculationData& data) {
    // The transaction yields only the record, and the totals are added after it has ended. For a
    // replay they are therefore computed from the record the replay returned, not from the one
    // stored last.
    auto saved = TRY(store::write_transaction(
        store(), [&](store::Transaction& tx) { return job_calculation_save(tx, context, op, job, expected, data); }));
    return with_totals(std::move(saved));
  }


  testing::FrameDatabase db;
  store::WorkspaceInfo workspace;
  store::OperationContext context;
  Identifier customer_id;
  int jobs = 0;
};

// ---- PDR settings and work catalog ------------------------------------------------------------

TEST_F(PdrServices, ReadsBeforeTheFirstSaveAnswerDefaultsWithoutVersion) {
  // With nothing stored, the answer carries a full default value and a null version. Null, not 0,
  // tells the caller that there is no saved value to build on.
  EXPECT_EQ(pdr_settings_answer(ok(read_settings())),
            R"({"value":{"hourly_rate":0,"labour_unit":"hours","aluminium_surcharge_percent":"0",)"
            R"("adhesive_surcharge_percent":"0","consumables_percent":"0","rates":{"general_pdr":0,"labour":0,)"
            R"("paint":0,"paint_material_percent":"0","extra_work":0,"incidentals":0,"rental_car_per_day":0}},)"
            R"("version":null})");
  EXPECT_EQ(work_catalog_answer(ok(read_catalog())), R"({"value":{"groups":[]},"version":null})");
}

// Walks one setting through accepted and refused updates. The steps build on each other: an absent
// expected version counts as 0 and fits only before the first save, and afterwards the expected
// version must equal the current one.
TEST_F(PdrServices, SettingUpdatesFollowTheVersionRule) {
  const store::PdrSettings settings = settings_of(kSettings);
  struct Step {
    std::optional<std::uint64_t> expected;
    std::string answer;
  };
  const std::string conflict = "setting pdr.settings was modified concurrently ";
  const auto before = db.frame_rows();
  // The last step passes 2^63, one more than a signed 64-bit integer holds. It is refused as an
  // overflow before it is compared with the current version 2, so the message differs from the
  // conflicts above it.
  const Step steps[] = {
      {1, conflict + "(expected version 1, current version 0)"},
      {std::nullopt, "1"},
      {std::nullopt, conflict + "(expected version 0, current version 1)"},
      {5, conflict + "(expected version 5, current version 1)"},
      {1, "2"},
      {std::uint64_t{1} << 63, "storage error: version overflow"},
  };
  for (const auto& step : steps) {
    // A new operation id for each step, since a repeated one would be treated as a replay and skip
    // the version rule under test.
    auto version = update_settings(new_id(), step.expected, settings);
    EXPECT_EQ(version ? std::to_string(*version) : version.error().message(), step.answer);
  }
  const auto read = ok(read_settings());
  EXPECT_EQ(read.version, 2u);
  EXPECT_EQ(to_compact_text(OrderedJson(read.value)), to_compact_text(OrderedJson(settings)));
  // Two successful updates: two changes and two operations, nothing of the failed ones.
  EXPECT_EQ(db.frame_rows() - before, 6);
}

// An operation id stands for one exact request. Repeating it returns the first answer without
// writing, and using it for something else is refused.
TEST_F(PdrServices, SettingUpdateReplaysAndRefusesAnotherRequestUnderItsOperationId) {
  const store::PdrSettings settings = settings_of(kSettings);
  const Identifier first = new_id();
  ASSERT_EQ(ok(update_settings(first, std::nullopt, settings)), 1u);
  ASSERT_EQ(ok(update_settings(new_id(), 1, settings)), 2u);
  const auto before = db.frame_rows();

  // Still answers 1 although the setting is now at version 2. The replay must be recognised before
  // the version check, because an absent expected version would otherwise end in a conflict.
  EXPECT_EQ(ok(update_settings(first, std::nullopt, settings)), 1u);
  EXPECT_EQ(db.frame_rows(), before);

  store::PdrSettings other = settings;
  other.hourly_rate = 9100;
  const std::string mismatch =
      fmt::format("operation {} was already applied with a different request", uuid_string(first));
  // Three ways to differ under the same id: another value, another expected version, and another
  // command. Each counts as a different request, so the expected version and the command belong to
  // what is compared.
  EXPECT_EQ(error_of(update_settings(first, std::nullopt, other)), mismatch);
  EXPECT_EQ(error_of(update_settings(first, 2, settings)), mismatch);
  EXPECT_EQ(error_of(update_catalog(first, std::nullopt, store::WorkCatalog{})), mismatch);

  // A refused request leaves no trace, so its operation id can carry the corrected request.
  const Identifier retried = new_id();
  // Two faults at once, to see that both are listed and that the nested rate is named with its
  // path.
  store::PdrSettings invalid = settings;
  invalid.hourly_rate = -1;
  invalid.rates.paint_material_percent = Decimal::from_i64(101);
  EXPECT_EQ(error_of(update_settings(retried, 2, invalid)),
            "validation failed: hourly_rate: must_not_be_negative, rates.paint_material_percent: out_of_range");
  // The id from the refused request works here and gives version 3. Had the failure been recorded,
  // this call would be refused as a different request.
  EXPECT_EQ(ok(update_settings(retried, 2, settings)), 3u);
}

// Follows a single update into the three tables written beside the setting itself: the audit log,
// the sync outbox and the applied operations.
TEST_F(PdrServices, SettingChangesAreRecordedUnderTheKey) {
  const Identifier op = new_id();
  ok(update_settings(op, std::nullopt, settings_of(kSettings)));
  const Json audit = db.rows(
      "SELECT entity_type, entity_id, entity_version, action, details, operation_id FROM audit_log "
      "WHERE entity_type = 'setting'");
  ASSERT_EQ(audit.size(), 1u);
  // A setting has no id of its own, so the key stands as entity_id. The details are the JSON text
  // "null", a string and not an SQL NULL.
  EXPECT_EQ(to_compact_text(audit[0]),
            fmt::format(R"({{"action":"updated","details":"null","entity_id":"pdr.settings","entity_type":"setting",)"
                        R"("entity_version":1,"operation_id":"{}"}})",
                        uuid_string(op)));
  const Json outbox = db.rows("SELECT operation, payload FROM sync_outbox WHERE entity_type = 'setting'");
  ASSERT_EQ(outbox.size(), 1u);
  EXPECT_EQ(outbox[0]["operation"], "upsert");
  // The payload column holds JSON as text, so it is parsed once more before its fields can be
  // compared.
  const Json payload = ok(parse_json(outbox[0]["payload"].get<std::string>()));
  EXPECT_EQ(payload["key"], "pdr.settings");
  EXPECT_EQ(payload["value"], Json(settings_of(kSettings)));
  // The stored result is the version number; the answer of 1 that a replay repeats has the same
  // content.
  EXPECT_EQ(db.text("SELECT result FROM applied_operation WHERE command = 'pdr_settings.update'"), "1");
}

TEST_F(PdrServices, StoredSettingThatNoLongerReadsFailsInsteadOfFallingBack) {
  ok(update_settings(new_id(), std::nullopt, settings_of(kSettings)));
  // Writes past the service to plant a value with a string where a number belongs. The read must
  // fail: falling back to defaults would show zero rates as if nothing had been saved, and the
  // next save could overwrite the stored value.
  db.exec("UPDATE organization_setting SET value = '{\"hourly_rate\":\"neun\"}' WHERE key = 'pdr.settings'");
  auto read = read_settings();
  ASSERT_FALSE(read);
  EXPECT_EQ(read.error().kind(), ErrorKind::Serialization);
  EXPECT_EQ(read.error().message(), "serialization error: invalid type: string \"neun\", expected i64");
}

TEST_F(PdrServices, CatalogUpdateStoresTheTrimmedCatalogAndHashesItAsSent) {
  // Blanks around the name, the key and the description are trimmed, and a code of blanks only
  // becomes null.
  const store::WorkCatalog padded =
      catalog_of(R"({"groups":[{"name":" Dach ","section":"labour","panel":"dach","items":[{"key":" k1 ",)"
                 R"("code":"  ","description":" Antenne aus-/einbauen ","unit_price":1500}]}]})");
  const Identifier op = new_id();
  ASSERT_EQ(ok(update_catalog(op, std::nullopt, padded)), 1u);
  EXPECT_EQ(work_catalog_answer(ok(read_catalog())),
            R"({"value":{"groups":[{"name":"Dach","section":"labour","panel":"dach","items":[{"key":"k1","code":null,)"
            R"("description":"Antenne aus-/einbauen","unit_price":1500}]}]},"version":1})");
  // The trimmed catalog is another request than the padded one that was sent.
  const store::WorkCatalog trimmed = ok(validate_work_catalog(padded));
  EXPECT_EQ(error_of(update_catalog(op, std::nullopt, trimmed)),
            fmt::format("operation {} was already applied with a different request", uuid_string(op)));
  EXPECT_EQ(ok(update_catalog(op, std::nullopt, padded)), 1u);

  // The expected version 1 is right, so the empty group name is the sole reason for this refusal;
  // the next check has valid content and a stale version.
  const store::WorkCatalog invalid = catalog_of(R"({"groups":[{"name":"","section":"labour","items":[]}]})");
  EXPECT_EQ(error_of(update_catalog(new_id(), 1, invalid)), "validation failed: groups.name: required");
  EXPECT_EQ(error_of(update_catalog(new_id(), std::nullopt, trimmed)),
            "setting pdr.work_catalog was modified concurrently (expected version 0, current version 1)");
}

// The starter catalog adds the groups of sections that the stored catalog does not have yet. It
// holds 43 groups, the first 23 for labour and the remaining 20 for parts.
TEST_F(PdrServices, StarterInstallationMergesBySection) {
  const store::WorkCatalog starter = default_work_catalog();
  // Builds a catalog with one group and one item, so the cases differ only in section and item
  // key.
  auto own = [](std::string_view section, std::string_view key = "own-1") {
    return catalog_of(fmt::format(R"({{"groups":[{{"name":"Eigene","section":"{}","items":[{{"key":"{}",)"
                                  R"("description":"Eigene Arbeit","unit_price":100}}]}}]}})",
                                  section, key));
  };
  struct Case {
    std::string name;
    std::optional<store::WorkCatalog> stored;
    std::string answer;  // the error, or the group count and the first group's section
  };
  // Paint is not in the starter, so 1 + 43 = 44. A stored labour group keeps out the 23 labour
  // groups, 1 + 20 = 21, and a stored parts group keeps out the other 20, 1 + 23 = 24. The version
  // is 2 where a catalog was stored first. In the last case a stored parts item uses a key that a
  // starter labour item also has, so the merged catalog fails validation.
  const Case cases[] = {
      {"empty catalog", std::nullopt, "43 groups, first labour, version 1"},
      {"own paint group", own("paint"), "44 groups, first paint, version 2"},
      {"only labour", own("labour"), "21 groups, first labour, version 2"},
      {"only parts", own("parts"), "24 groups, first parts, version 2"},
      {"parts with a starter key", own("parts", "st-mh-01"), "validation failed: groups.items.key: duplicate"},
  };
  for (const auto& c : cases) {
    // Each case in an organization of its own, through the write action itself.
    const auto org = db.add_organization(c.name);
    auto in_write = [&](auto&& action) { return store::write_transaction(store(), action); };
    if (c.stored) {
      ok(in_write(
          [&](store::Transaction& tx) { return work_catalog_update(tx, org, new_id(), std::nullopt, *c.stored); }));
    }
    const auto before = ok(read_txn_work_catalog(store(), org.organization_id));
    auto installed = in_write([&](store::Transaction& tx) { return work_catalog_install_starter(tx, org, new_id()); });
    const auto after = ok(read_txn_work_catalog(store(), org.organization_id));
    // A failed installation has to leave the catalog as it was, both its groups and its version,
    // so the answers before and after are compared whole. The checks below need a version and do
    // not apply.
    if (!installed) {
      EXPECT_EQ(installed.error().message(), c.answer) << c.name;
      EXPECT_EQ(work_catalog_answer(after), work_catalog_answer(before)) << c.name;
      continue;
    }
    const auto& groups = after.value.groups;
    EXPECT_EQ(after.version, *installed) << c.name;
    EXPECT_EQ(fmt::format("{} groups, first {}, version {}", groups.size(), store::key_of(groups.front().section),
                          *installed),
              c.answer)
        << c.name;
    // The stored groups stay first, the starter groups follow in their own order.
    const std::size_t kept = before.value.groups.size();
    // Parentheses are needed: with braces the vector would be deduced as a list of two iterators
    // instead of a copy of the range. For the empty catalog kept is 0 and both sides are empty.
    EXPECT_EQ(std::vector(groups.begin(), groups.begin() + static_cast<std::ptrdiff_t>(kept)), before.value.groups)
        << c.name;
    // Where labour was stored, the added groups begin after the 23 labour groups of the starter;
    // otherwise they begin at its first group. The end follows from the number added: for stored
    // parts, 24 - 1 = 23, which is exactly the labour block.
    const std::size_t starter_start = c.stored && c.stored->groups[0].section == store::ItemSection::labour ? 23 : 0;
    EXPECT_EQ(std::vector(groups.begin() + static_cast<std::ptrdiff_t>(kept), groups.end()),
              std::vector(starter.groups.begin() + static_cast<std::ptrdiff_t>(starter_start),
                          starter.groups.begin() + static_cast<std::ptrdiff_t>(starter_start + groups.size() - kept)))
        << c.name;
  }
}

// Contrasts a second installation under a new id, which is refused, with a repeat of the first
// one, which succeeds.
TEST_F(PdrServices, StarterInstallationRefusesAFullCatalogAndReplaysWithTheCatalogAsItIsNow) {
  const Identifier op = new_id();
  const auto installed = ok(install(op));
  EXPECT_EQ(installed.version, 1u);
  EXPECT_EQ(installed.value, default_work_catalog());
  const auto before = db.frame_rows();

  // The catalog now has both starter sections, so nothing could be added. The error is a rule
  // violation, and no rows are left behind.
  EXPECT_EQ(error_of(install(new_id())), "business rule violated: catalog_not_empty");
  EXPECT_EQ(db.frame_rows(), before);

  store::WorkCatalog edited = installed.value;
  edited.groups.pop_back();
  ok(update_catalog(new_id(), 1, edited));
  // The replay writes nothing, but its answer is read from the store: it shows version 2 with 42
  // groups, the state after the last group was removed, and not the 43 groups first installed.
  const auto replayed = ok(install(op));
  EXPECT_EQ(replayed.version, 2u);
  EXPECT_EQ(replayed.value.groups.size(), 42u);
}

// ---- Saving calculations ----------------------------------------------------------------------

TEST_F(PdrServices, FirstSaveWritesRecordRevisionAndChange) {
  const Identifier job = add_job();
  const Identifier op = new_id();
  // The padded note makes it visible whether the record keeps the text as sent or as validated.
  const auto saved = ok(save(op, job, std::nullopt, priced(12000, "  Hagel  ")));
  const store::JobCalculation& record = saved.calculation;
  EXPECT_EQ(record.meta.version, 1u);
  EXPECT_EQ(record.job_id, job);
  EXPECT_EQ(record.organization_id, context.organization_id);
  EXPECT_EQ(record.meta.created_by, workspace.local_actor_id);
  EXPECT_EQ(record.meta.created_at, record.meta.updated_at);
  EXPECT_EQ(record.data.panels[0].note, "Hagel");  // stored as validation trimmed it
  EXPECT_EQ(saved.totals.net_total, 12000);

  const std::string id = uuid_string(record.id);
  // The revision has the net total in a column of its own, so a list of revisions can show it
  // without computing the totals again.
  EXPECT_EQ(to_compact_text(db.rows("SELECT version, net_total, saved_by FROM job_calculation_revision")),
            fmt::format(R"([{{"net_total":12000,"saved_by":"{}","version":1}}])", uuid_string(context.actor_id)));
  // Compares the raw column text: the revision holds the same JSON as the record, not merely equal
  // values.
  EXPECT_EQ(db.text("SELECT data FROM job_calculation_revision"), db.text("SELECT data FROM job_calculation"));
  EXPECT_EQ(db.text("SELECT saved_at FROM job_calculation_revision"), fmt_timestamp(record.meta.updated_at));
  // The details column is itself JSON text, hence the escaped quotes within the expected string.
  // It names the job, since entity_id is the calculation's id.
  EXPECT_EQ(
      to_compact_text(db.rows("SELECT action, details, entity_version FROM audit_log WHERE entity_id = '" + id + "'")),
      fmt::format(R"([{{"action":"saved","details":"{{\"job_id\":\"{}\",\"net_total\":12000}}",)"
                  R"("entity_version":1}}])",
                  uuid_string(job)));
  // The record is converted to the sorted form before comparing, so the order of keys in the
  // payload does not matter, but its content must be the complete record.
  EXPECT_EQ(ok(parse_json(db.text("SELECT payload FROM sync_outbox WHERE entity_id = '" + id + "'"))),
            Json(OrderedJson(record)));
  // The whole record is kept as the result, not just its version. This lets a later replay return
  // the record as this save left it, even after newer saves.
  EXPECT_EQ(db.text("SELECT result FROM applied_operation WHERE command = 'job_calculation.save'"),
            store::record_text(record));
  // The answer joins the record's own text with the totals, so the record part is identical to
  // what is stored for a replay.
  EXPECT_EQ(saved_calculation_text(saved), R"({"calculation":)" + store::record_text(record) + R"(,"totals":)" +
                                               to_compact_text(write_calculation_totals(saved.totals)) + "}");
}

// Several inputs break more than one rule, and the expected error shows which check comes first:
// the job must exist, then it must not be frozen, then the data must be valid, and a stale version
// is reported only after that.
TEST_F(PdrServices, SaveChecksRunInOrderAndLeaveNothingBehind) {
  const Identifier job = add_job();
  const auto first = ok(save(new_id(), job, std::nullopt, priced(1000)));
  const std::string calc = uuid_string(first.calculation.id);
  store::CalculationData invalid = priced(1000);
  invalid.hourly_rate = -1;
  // Each panel price fits on its own, but the sum of the two does not. The copy is given another
  // panel, so the entries do not name the same one.
  store::CalculationData out_of_range = priced(std::numeric_limits<Money>::max());
  out_of_range.panels.push_back(out_of_range.panels[0]);
  out_of_range.panels[1].panel = store::Panel::motorhaube;

  struct Case {
    std::string name;
    Identifier job;
    std::optional<std::uint64_t> expected;
    store::CalculationData data;
    std::string error;
  };
  const Identifier fresh_job = add_job();
  const Identifier unknown = new_id();
  // An absent expected version and an explicit 0 give the same conflict once a calculation exists.
  // Conflicts name the calculation's id; where there is no calculation to name, the error carries
  // the job's id instead.
  const std::vector<Case> cases = {
      {"unknown job", unknown, std::nullopt, invalid, "job " + uuid_string(unknown) + " not found"},
      {"billed job with invalid data", add_job(store::JobStatus::abgerechnet), 1, invalid,
       "business rule violated: job_frozen"},
      {"paid job", add_job(store::JobStatus::bezahlt), std::nullopt, priced(1), "business rule violated: job_frozen"},
      {"cancelled job", add_job(store::JobStatus::storniert), std::nullopt, priced(1),
       "business rule violated: job_frozen"},
      {"invalid data before a stale version", job, 7, invalid, "validation failed: hourly_rate: must_not_be_negative"},
      {"total out of range", job, 1, out_of_range, "business rule violated: amount_out_of_range"},
      {"second first save", job, std::nullopt, priced(2),
       "job_calculation " + calc + " was modified concurrently (expected version 0, current version 1)"},
      {"stale version", job, 0, priced(2),
       "job_calculation " + calc + " was modified concurrently (expected version 0, current version 1)"},
      {"newer version", job, 2, priced(2),
       "job_calculation " + calc + " was modified concurrently (expected version 2, current version 1)"},
      {"version for a job without calculation", fresh_job, 1, priced(2),
       "job_calculation " + uuid_string(fresh_job) + " not found"},
  };
  // Counted after the list is built, because building it already runs add_job for the frozen jobs.
  // The difference then covers the refused saves alone.
  const auto before = db.frame_rows();
  for (const auto& c : cases) {
    EXPECT_EQ(error_of(save(new_id(), c.job, c.expected, c.data)), c.error) << c.name;
  }
  EXPECT_EQ(db.frame_rows(), before);
  // One revision and one record remain, both from the first save above.
  EXPECT_EQ(db.count("job_calculation_revision"), 1);
  EXPECT_EQ(db.count("job_calculation"), 1);

  // A finished job still takes its calculation.
  const auto finished = save(new_id(), add_job(store::JobStatus::abgeschlossen), std::nullopt, priced(3));
  // The streamed error is evaluated only if the expectation fails, so error_of does not meet a
  // success here.
  EXPECT_TRUE(finished) << error_of(finished);
}

// Takes one calculation through three versions, with a refused save and a replay in between, and
// checks that the history stays complete and in order.
TEST_F(PdrServices, ThreeSavesWithAConflictAndAReplay) {
  const Identifier job = add_job();
  const Identifier first_op = new_id();
  const auto first = ok(save(first_op, job, std::nullopt, priced(1000)));
  const Identifier second_op = new_id();
  ok(save(second_op, job, 1, priced(2000)));
  // A save over the version it read, after someone else saved: refused, nothing written.
  EXPECT_EQ(error_of(save(new_id(), job, 1, priced(2500))),
            fmt::format("job_calculation {} was modified concurrently (expected version 1, current version 2)",
                        db.text("SELECT id FROM job_calculation")));
  const auto third = ok(save(new_id(), job, 2, priced(3000)));
  EXPECT_EQ(third.calculation.meta.version, 3u);
  // Later saves change the record in place: its id and creation time stay, and only the version
  // and the data move on.
  EXPECT_EQ(third.calculation.id, first.calculation.id);
  EXPECT_EQ(third.calculation.meta.created_at, first.calculation.meta.created_at);

  // The replay answers the record as the second save stored it, with its own totals.
  const auto before = db.frame_rows();
  // The record is at version 3 by now, yet the second request, with its expected version 1, gets
  // version 2 and a total of 2000 back. A conflict here would tell a client retrying after a lost
  // answer that its save had failed.
  const auto replayed = ok(save(second_op, job, 1, priced(2000)));
  EXPECT_EQ(db.frame_rows(), before);
  EXPECT_EQ(replayed.calculation.meta.version, 2u);
  EXPECT_EQ(replayed.totals.net_total, 2000);
  // One unit more in the price is enough to make it another request.
  EXPECT_EQ(error_of(save(second_op, job, 1, priced(2001))),
            fmt::format("operation {} was already applied with a different request", uuid_string(second_op)));

  EXPECT_EQ(to_compact_text(db.rows("SELECT version, net_total FROM job_calculation_revision ORDER BY version")),
            R"([{"net_total":1000,"version":1},{"net_total":2000,"version":2},{"net_total":3000,"version":3}])");
  const auto stored = ok(store::find_job_calculation(store().connection, context.organization_id, job));
  // The lookup gives a result holding an optional: ok deals with a failed read, and this check
  // deals with a job that has no calculation.
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->meta.version, 3u);
  EXPECT_EQ(store::record_text(*stored), store::record_text(third.calculation));
  // The text passed to count carries a condition along with the table name. Three rows mean that
  // neither the refused save nor the replay was logged.
  EXPECT_EQ(db.count("audit_log WHERE action = 'saved'"), 3);
}

TEST_F(PdrServices, StoredCalculationDataThatNoLongerReadsFailsTheLookup) {
  const Identifier job = add_job();
  ok(save(new_id(), job, std::nullopt, priced(1000)));
  // The update trigger is removed before the raw write, which then stores a unit that the reader
  // does not know. The fixture belongs to this test alone, so the missing trigger affects no
  // other.
  db.exec("DROP TRIGGER job_calculation_guard_update");
  db.exec("UPDATE job_calculation SET data = '{\"labour_unit\":\"minutes\"}'");
  auto found = store::find_job_calculation(store().connection, context.organization_id, job);
  ASSERT_FALSE(found);
  // The position is that of the closing quote of the bad value: the brace, the 13 characters of
  // the quoted key and the colon take 15 columns, and the quoted "minutes" takes 9 more, which
  // gives 24.
  EXPECT_EQ(found.error().message(),
            "storage error: Conversion error from type Text at index: 0, unknown variant `minutes`, expected one of "
            "`hours`, `aw10`, `aw12` at line 1 column 24");
}

// ---- Case view --------------------------------------------------------------------------------

TEST_F(PdrServices, CaseViewOfAJobWithoutCalculation) {
  const Identifier job = add_job();
  auto view = ok(run_get_case(store(), context.organization_id, job));
  // The result holds an optional, and its content is read below, so the test ends here if the job
  // is not found.
  ASSERT_TRUE(view);
  const std::string text = write_case_view(*view);
  // The job part is produced by its own writer and inserted into the expected text, because it
  // contains ids and times that differ from run to run.
  const std::string job_part = job_list_item_text(view->job);
  EXPECT_EQ(text,
            R"({"job":)" + job_part +
                R"(,"calculation_version":null,"data":{"labour_unit":"hours","hourly_rate":0,)"
                R"("aluminium_surcharge_percent":"0","adhesive_surcharge_percent":"0","consumables_percent":"0",)"
                R"("apply_consumables":false,"panels":[],"items":[],"incidentals":{"cavity_labour_enabled":false,)"
                R"("cavity_labour_hours":"0","cavity_material":0,"adhesive_material":0,"rental_days":"0",)"
                R"("itemize_on_documents":false},"rates":{"general_pdr":0,"labour":0,"paint":0,)"
                R"("paint_material_percent":"0","extra_work":0,"incidentals":0,"rental_car_per_day":0}},"totals":)" +
                to_compact_text(write_calculation_totals(view->totals)) +
                R"(,"revisions":[],"catalog":{"groups":[]},"catalog_version":null,"settings_configured":false,)"
                R"("photo_count":0})");
  EXPECT_EQ(view->totals.net_total, 0);
  EXPECT_EQ(view->job.job.id, job);
  EXPECT_EQ(view->job.customer_name, "Anna Maier");

  // Once settings and a catalog are saved, a job without calculation starts from them.
  ok(update_settings(new_id(), std::nullopt, settings_of(kSettings)));
  ok(install(new_id()));
  view = ok(run_get_case(store(), context.organization_id, job));
  EXPECT_TRUE(view->settings_configured);
  EXPECT_EQ(view->catalog_version, 1u);
  EXPECT_EQ(view->catalog.groups.size(), 43u);
  // The units, the hourly rate and the percentages come from the settings. Consumables stay
  // switched off although their percentage is 3.5, and the incidentals, left out here, are filled
  // with defaults by the reader.
  store::CalculationData expected = data_of(
      R"({"labour_unit":"aw10","hourly_rate":9000,"aluminium_surcharge_percent":"25","adhesive_surcharge_percent":"10",)"
      R"("consumables_percent":"3.5","apply_consumables":false,"panels":[],"items":[]})");
  expected.rates = settings_of(kSettings).rates;
  EXPECT_EQ(to_compact_text(OrderedJson(view->data)), to_compact_text(OrderedJson(expected)));

  // An unknown job is an empty answer and not an error: ok passes, and the optional has no value.
  EXPECT_FALSE(ok(run_get_case(store(), context.organization_id, new_id())));
}

TEST_F(PdrServices, CaseViewOfAJobWithSavedCalculation) {
  const Identifier job = add_job();
  ok(save(new_id(), job, std::nullopt, priced(1000)));
  ok(save(new_id(), job, 1, priced(2000)));
  ok(save(new_id(), job, 2, priced(3000)));
  // Photos of the job: two shown, one archived, one of another job.
  const Identifier other_job = add_job();
  int photo = 0;
  // Inserts the attachment row by SQL, with placeholder text for the times and the hash. The last
  // value is put in as SQL, either a quoted text or the bare word NULL, and it is what marks a
  // photo as archived.
  auto add_photo = [&](const Identifier& of, bool archived) {
    db.exec(fmt::format(
        "INSERT INTO attachment (id, organization_id, job_id, kind, original_name, media_type, size_bytes, sha256, "
        "version, created_at, updated_at, created_by, updated_by, archived_at) VALUES ('{}', '{}', '{}', 'photo', "
        "'p{}.jpg', 'image/jpeg', 10, '{}', 1, 'x', 'x', '{}', '{}', {})",
        uuid_string(new_id()), uuid_string(context.organization_id), uuid_string(of), ++photo, std::string(64, 'a'),
        uuid_string(context.actor_id), uuid_string(context.actor_id), archived ? "'x'" : "NULL"));
  };
  add_photo(job, false);
  add_photo(job, true);
  add_photo(job, false);
  add_photo(other_job, false);

  const auto view = ok(run_get_case(store(), context.organization_id, job));
  ASSERT_TRUE(view);
  EXPECT_EQ(view->calculation_version, 3u);
  EXPECT_EQ(view->totals.net_total, 3000);
  // Four photos were added; one is archived and one belongs to the other job, which leaves 2.
  EXPECT_EQ(view->photo_count, 2u);
  // Saving a calculation does not count as configuring the settings.
  EXPECT_FALSE(view->settings_configured);
  ASSERT_EQ(view->revisions.size(), 3u);
  // The checks from here on read the written text back, so they cover the JSON that a client
  // receives and not just the view in memory.
  const Json written = ok(parse_json(write_case_view(*view)));
  std::vector<std::string> revisions;
  for (const auto& revision : written["revisions"]) {
    // The revision row stores the actor's id, whereas the view shows the name given when the
    // workspace was created.
    EXPECT_EQ(revision["saved_by"], "Mia Inhaberin");
    // regex_match must cover the whole string, so exactly three decimals and a closing Z are
    // required.
    EXPECT_TRUE(std::regex_match(revision["saved_at"].get<std::string>(),
                                 std::regex(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z)")));
    revisions.push_back(fmt::format("{}:{}", revision["version"].get<int>(), revision["net_total"].get<int>()));
  }
  // Newest first, the reverse of the order in which they were saved.
  EXPECT_EQ(revisions, (std::vector<std::string>{"3:3000", "2:2000", "1:1000"}));
  // The data shown is that of the latest save, in agreement with the total of 3000 above.
  EXPECT_EQ(written["data"]["panels"][0]["pricing"]["amount"], 3000);
  EXPECT_EQ(written["photo_count"], 2);
}

}  // namespace
}  // namespace korvanta::core::pdr
