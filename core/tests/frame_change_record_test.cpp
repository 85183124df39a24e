// The change records of an action: one outbox event, then one audit entry per change, their
// content, and that a change which cannot be written takes the whole action down with it.
#include "core/services/change_record.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <set>
#include <stdexcept>

#include "base/record_meta.hpp"
#include "core/services/operation_frame.hpp"
#include "core/tests/frame_fixture.hpp"
#include "store/rows/change_log.hpp"
#include "store/rows/settings.hpp"

namespace korvanta::core {
namespace {

using testing::FrameDatabase;

// A record whose JSON form cannot be made.
struct Unwritable {
  Identifier id;
  RecordMeta meta;
};
// nlohmann finds this overload through the argument's type when it converts an Unwritable. The
// library puts "[json.exception.type_error.302] " in front of the text, which is how the message
// appears in the expected error below.
void to_json(OrderedJson&, const Unwritable&) { throw nlohmann::json::type_error::create(302, "value is unwritable", nullptr); }

struct ChangeRecordTest : ::testing::Test {
  FrameDatabase db;

  // Runs body as one action in a write transaction of its own, and hands back its result or the
  // error that stopped it. The request data is always an empty object; the tests vary only the
  // action, the operation and what the body writes.
  template <class Body>
  auto run(std::string_view action, const Identifier& op, Body&& body) {
    return store::write_transaction(db.store(), [&](store::Transaction& tx) {
      return run_action(tx, db.context(), op, action, Json::object(), std::forward<Body>(body));
    });
  }

  // Adds the settings rows to those the frame counts, so 0 after a failed action shows that
  // neither the change records nor the body's own write remain.
  std::int64_t written() {
    return db.frame_rows() + db.count("organization_setting");
  }
};

TEST_F(ChangeRecordTest, EachChangeWritesItsEventThenItsEntryWithTheOperationsIdentity) {
  const Identifier op = new_id();
  const Identifier document = new_id();
  const Identifier draft = new_id();
  auto issued = run("invoice.issue", op, [&](ActionScope& scope) -> Result<void> {
    // The first change is recorded without details, the second with some; audit_log must then hold
    // the text null for the first and an object for the second. Versions 1 and 4 are handed over
    // as given and must reach both tables.
    TRY(scope.record(entity_change(EntityType::issued_document, document, 1, ChangeAction::issued,
                                   Json{{"number", "RE-00001"}, {"gross", 11900}}, nullptr)));
    return scope.record(entity_change(EntityType::invoice_draft, draft, 4, ChangeAction::issued,
                                      Json{{"status", "issued"}}, Json{{"reason", "issued"}}));
  });
  ASSERT_TRUE(issued) << issued.error().message();

  const auto& c = db.context();
  const std::string org = uuid_string(c.organization_id), actor = uuid_string(c.actor_id),
                    device = uuid_string(c.device_id), op_text = uuid_string(op);
  const std::string at = "2026-01-31T08:15:00.123Z";
  // Rows come back as JSON objects keyed by column name. The payload is compared as text: its keys
  // are sorted, so gross stands before number although it was given after it.
  EXPECT_EQ(db.rows("SELECT seq, organization_id, entity_type, entity_id, operation, entity_version, payload_version, "
                    "payload, operation_id, actor_id, device_id, created_at, status, attempts, next_attempt_at, "
                    "last_error, acked_at, server_ack FROM sync_outbox ORDER BY seq"),
            (Json{{{"seq", 1}, {"organization_id", org}, {"entity_type", "issued_document"},
                   {"entity_id", uuid_string(document)}, {"operation", "upsert"}, {"entity_version", 1},
                   {"payload_version", 1}, {"payload", R"({"gross":11900,"number":"RE-00001"})"},
                   {"operation_id", op_text}, {"actor_id", actor}, {"device_id", device}, {"created_at", at},
                   {"status", "pending"}, {"attempts", 0}, {"next_attempt_at", nullptr}, {"last_error", nullptr},
                   {"acked_at", nullptr}, {"server_ack", nullptr}},
                  {{"seq", 2}, {"organization_id", org}, {"entity_type", "invoice_draft"},
                   {"entity_id", uuid_string(draft)}, {"operation", "upsert"}, {"entity_version", 4},
                   {"payload_version", 1}, {"payload", R"({"status":"issued"})"}, {"operation_id", op_text},
                   {"actor_id", actor}, {"device_id", device}, {"created_at", at}, {"status", "pending"},
                   {"attempts", 0}, {"next_attempt_at", nullptr}, {"last_error", nullptr}, {"acked_at", nullptr},
                   {"server_ack", nullptr}}}));
  EXPECT_EQ(db.rows("SELECT organization_id, at, actor_id, device_id, operation_id, entity_type, entity_id, "
                    "entity_version, action, details FROM audit_log ORDER BY id"),
            (Json{{{"organization_id", org}, {"at", at}, {"actor_id", actor}, {"device_id", device},
                   {"operation_id", op_text}, {"entity_type", "issued_document"}, {"entity_id", uuid_string(document)},
                   {"entity_version", 1}, {"action", "issued"}, {"details", "null"}},
                  {{"organization_id", org}, {"at", at}, {"actor_id", actor}, {"device_id", device},
                   {"operation_id", op_text}, {"entity_type", "invoice_draft"}, {"entity_id", uuid_string(draft)},
                   {"entity_version", 4}, {"action", "issued"}, {"details", R"({"reason":"issued"})"}}}));

  // Identifiers of one process increase: event 1, entry 1, event 2, entry 2.
  const Json ids = db.rows(
      "SELECT id FROM (SELECT event_id AS id, seq * 2 AS n FROM sync_outbox UNION ALL "
      "SELECT a.id, o.seq * 2 + 1 FROM audit_log a JOIN sync_outbox o ON o.entity_id = a.entity_id) ORDER BY n");
  // The sort key n puts an event at seq * 2 and its entry right after it, so 2, 3, 4, 5 for the
  // two changes. The join pairs them by entity_id, which gives one row per entry as no entity
  // occurs twice. Without this size check an empty result would pass the loop unnoticed.
  ASSERT_EQ(ids.size(), 4u);
  for (std::size_t i = 1; i < ids.size(); ++i) {
    EXPECT_LT(ids[i - 1]["id"].get<std::string>(), ids[i]["id"].get<std::string>());
  }
}

TEST_F(ChangeRecordTest, SettingChangeCarriesKeyAndStoredValue) {
  const Json catalog = {{"groups", Json::array({{{"name", "Dach"}, {"id", "g1"}}})}};
  auto saved = run("work_catalog.update", new_id(), [&](ActionScope& scope) -> Result<std::uint64_t> {
    // The setting is written through scope.tx(), the transaction of the action, so the setting and
    // its change record stand or fall together. This first write is made with nullopt and yields
    // version 1, which is passed on to the change record.
    auto version = TRY(store::write_setting(scope.tx(), scope.context(), "pdr.work_catalog", catalog, std::nullopt));
    TRY(scope.record(setting_change("pdr.work_catalog", version, catalog)));
    return version;
  });
  ASSERT_TRUE(saved) << saved.error().message();
  // A setting is identified by its key, not by a generated identifier, and the payload wraps the
  // value together with that key.
  EXPECT_EQ(db.rows("SELECT entity_type, entity_id, entity_version, operation, payload FROM sync_outbox"),
            (Json{{{"entity_type", "setting"}, {"entity_id", "pdr.work_catalog"}, {"entity_version", 1},
                   {"operation", "upsert"},
                   {"payload", R"({"key":"pdr.work_catalog","value":{"groups":[{"id":"g1","name":"Dach"}]}})"}}}));
  EXPECT_EQ(db.rows("SELECT entity_type, entity_id, action, details FROM audit_log"),
            (Json{{{"entity_type", "setting"}, {"entity_id", "pdr.work_catalog"}, {"action", "updated"},
                   {"details", "null"}}}));
}

TEST_F(ChangeRecordTest, ChangeThatCannotBeWrittenRollsTheWholeActionBack) {
  struct Case {
    const char* what;
    std::string_view action;
    // Holds a function and not a finished change, so that a failure while making the change also
    // happens inside the action's transaction. A plain function pointer would not do, as the
    // lambdas capture id.
    std::function<Result<ChangeRecord>()> change;
    std::string message;
  };
  const Identifier id = new_id();
  const Case cases[] = {
      {"payload that cannot be made", "customer.create",
       [&] { return record_entity_change(EntityType::customer, Unwritable{id, {}}, ChangeAction::created, nullptr); },
       "serialization error: [json.exception.type_error.302] value is unwritable"},
      {"version beyond the signed range", "customer.update",
       [&] {
         // 2^63 is one above the largest signed 64-bit value, 9223372036854775807, so the version
         // cannot be stored as a signed integer.
         return entity_change(EntityType::customer, id, std::uint64_t{1} << 63, ChangeAction::updated,
                              Json::object(), nullptr);
       },
       "storage error: version overflow"},
      {"pair the action does not record", "customer.create",
       [&] { return entity_change(EntityType::job, id, 1, ChangeAction::created, Json::object(), nullptr); },
       "storage error: action customer.create does not record a job change \"created\""},
  };
  for (const auto& c : cases) {
    auto result = run(c.action, new_id(), [&](ActionScope& scope) -> Result<std::uint64_t> {
      // A row written before the change must go too.
      auto version = TRY(store::write_setting(scope.tx(), scope.context(), "job_number.prefix", "B-", std::nullopt));
      TRY(scope.record(c.change()));
      return version;
    });
    ASSERT_FALSE(result) << c.what;
    // The exact message matters: it shows that the change failed and not the setting written
    // before it, so the 0 checked next really comes from a rollback.
    EXPECT_EQ(result.error().message(), c.message) << c.what;
    EXPECT_EQ(written(), 0) << c.what;
  }
}

TEST_F(ChangeRecordTest, FailedAuditInsertAfterItsEventLeavesNeitherRow) {
  // In SQLite RAISE(ABORT) undoes just the refused insert and leaves the transaction open, so the
  // event written before it goes away only if the whole action is rolled back. A TEMP trigger
  // exists for its own connection alone, so db.exec has to use the one the action runs on.
  db.exec("CREATE TEMP TRIGGER refuse_audit BEFORE INSERT ON main.audit_log BEGIN SELECT RAISE(ABORT, 'audit refused'); END");
  auto result = run("customer.create", new_id(), [&](ActionScope& scope) -> Result<void> {
    return scope.record(entity_change(EntityType::customer, new_id(), 1, ChangeAction::created, Json::object(), nullptr));
  });
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error().message(), "storage error: audit refused");
  EXPECT_EQ(written(), 0);
}

TEST_F(ChangeRecordTest, EventAndEntryEachRefuseAVersionBeyondTheSignedRange) {
  const std::uint64_t too_large = std::uint64_t{1} << 63;
  const auto& c = db.context();
  // Rolled back at the end: the rows only need to reach their writers.
  auto checked = store::read_transaction(db.store(), [&](store::Transaction& tx) -> Result<void> {
    // Both writers are called directly, without entity_change or an ActionScope in front, so each
    // has to check the range itself.
    auto event = store::insert_outbox_event(tx, {.event_id = new_id(), .organization_id = c.organization_id,
                                                  .entity_type = "customer", .entity_id = "x", .operation = "upsert",
                                                  .entity_version = too_large, .payload = "null",
                                                  .operation_id = new_id(), .actor_id = c.actor_id,
                                                  .device_id = c.device_id, .created_at = c.at});
    auto entry = store::insert_audit_entry(tx, {.id = new_id(), .organization_id = c.organization_id, .at = c.at,
                                                 .actor_id = c.actor_id, .device_id = c.device_id,
                                                 .operation_id = new_id(), .entity_type = "customer",
                                                 .entity_id = "x", .entity_version = too_large, .action = "updated",
                                                 .details = "null"});
    // EXPECT is used because a failing ASSERT returns void, which does not compile in a lambda
    // that returns a Result.
    EXPECT_EQ(event ? std::string("written") : event.error().message(), "storage error: version overflow");
    EXPECT_EQ(entry ? std::string("written") : entry.error().message(), "storage error: version overflow");

    // The largest storable version goes through.
    auto largest = store::insert_audit_entry(tx, {.id = new_id(), .organization_id = c.organization_id, .at = c.at,
                                                   .actor_id = c.actor_id, .device_id = c.device_id,
                                                   .operation_id = new_id(), .entity_type = "customer",
                                                   .entity_id = "x", .entity_version = too_large - 1,
                                                   .action = "updated", .details = "null"});
    // too_large - 1 is 9223372036854775807, the largest signed 64-bit value. The insert also shows
    // that the two refusals left the transaction usable.
    EXPECT_TRUE(largest) << largest.error().message();
    return {};
  });
  EXPECT_TRUE(checked);
}

TEST(ActionChangeTable, ListsEveryWriteActionOnceWithTheJobFollowingDocumentsAndPayments) {
  std::set<std::string_view> names;
  for (const auto& row : action_change_table()) {
    EXPECT_TRUE(names.insert(row.action).second) << row.action;
    EXPECT_FALSE(row.changes.empty()) << row.action;
  }
  // A write action added to the table has to raise this count too.
  EXPECT_EQ(names.size(), 40u);
  // Each of these must be allowed to record a job's new status besides its own changes; without
  // that pair in the table the change would be refused, as in the case "pair the action does not
  // record".
  for (auto action : {"invoice.issue", "invoice.cancel", "payment.record", "payment.reverse"}) {
    EXPECT_TRUE(action_records(action, EntityType::job, ChangeAction::status_changed)) << action;
  }
  EXPECT_TRUE(action_records("customer.set_archived", EntityType::customer, ChangeAction::restored));
  EXPECT_FALSE(action_records("customer.create", EntityType::customer, ChangeAction::updated));
  // An action that is not in the table gives an empty list and no error. As the loop above
  // requires at least one change per row, an empty list can only mean that the action has no row.
  EXPECT_TRUE(changes_of_action("customer.delete").empty());
}

}  // namespace
}  // namespace korvanta::core
