// The operation frame: replay, mismatch, failure then retry, and what the log row holds.
#include "core/services/operation_frame.hpp"

#include <gtest/gtest.h>

#include <optional>

#include "base/sha256.hpp"
#include "base/timestamp.hpp"
#include "core/tests/frame_fixture.hpp"
#include "store/rows/settings.hpp"

namespace korvanta::core {
namespace {

using testing::FrameDatabase;

// Stand-ins shaped like the real actions: a setting update whose result is the new version, a
// create whose result is the record (with an identifier made inside the run), and a removal
// without a result value.
struct Actions {
  FrameDatabase& db;
  // Counts entries into an action's callback. It is raised before anything can fail, so failed
  // runs count as well, and a rollback does not reset it. An unchanged value after a call shows
  // that the answer came from the log.
  int runs = 0;

  Result<std::uint64_t> update_pdr_settings(const store::OperationContext& context, const Identifier& op,
                                            const Json& settings, std::optional<std::uint64_t> expected) {
    // The expected version is part of the request, with null for a first save. The same settings
    // sent with another expected version are therefore a different request under the same
    // operation id.
    Json request = {{"settings", settings}, {"expected_version", expected ? Json(*expected) : Json(nullptr)}};
    return store::write_transaction(db.store(), [&](store::Transaction& tx) {
      return run_action(tx, context, op, "pdr_settings.update", request, [&](ActionScope& scope) -> Result<std::uint64_t> {
        ++runs;
        // The write comes first because the change record needs the new version. If either step
        // fails, `TRY` returns the error from the callback and the whole action fails.
        auto version = TRY(store::write_setting(scope.tx(), scope.context(), "pdr.settings", settings, expected));
        TRY(scope.record(setting_change("pdr.settings", version, settings)));
        return version;
      });
    });
  }

  // The caller passes the action name, so a test can send the same data and operation id under
  // another name.
  Result<Json> create_customer(const store::OperationContext& context, const Identifier& op, std::string_view action,
                               const Json& data) {
    Json request = {{"data", data}};
    return store::write_transaction(db.store(), [&](store::Transaction& tx) {
      return run_action(tx, context, op, action, request, [&](ActionScope& scope) -> Result<Json> {
        ++runs;
        // The id is made in the callback and is not in the request. A repeat therefore still
        // matches the first request, and only the stored result can give back the first id.
        const Identifier id = new_id();
        Json customer = {{"id", uuid_string(id)}, {"created_at", fmt_timestamp(scope.context().at)}, {"data", data}};
        TRY(scope.record(entity_change(EntityType::customer, id, 1, ChangeAction::created, customer, nullptr)));
        return customer;
      });
    });
  }

  Result<void> discard_draft(const store::OperationContext& context, const Identifier& op, const Identifier& draft) {
    Json request = {{"id", uuid_string(draft)}, {"expected_version", 3}};
    return store::write_transaction(db.store(), [&](store::Transaction& tx) {
      return run_action(tx, context, op, "invoice_draft.discard", request, [&](ActionScope& scope) -> Result<void> {
        ++runs;
        // Only the change is recorded; no draft row is read or deleted, so any id will do. The
        // callback returns the outcome of `record` directly, since the action has no value of its
        // own.
        return scope.record(ChangeRecord{.entity_type = EntityType::invoice_draft,
                                         .entity_id = uuid_string(draft),
                                         .entity_version = 3,
                                         .operation = ChangeOperation::remove,
                                         .action = ChangeAction::deleted,
                                         .payload = {{"id", uuid_string(draft)}},
                                         .details = nullptr});
      });
    });
  }
};

struct FrameTest : ::testing::Test {
  FrameDatabase db;
  // Holds a reference to `db`, so it must stay declared after it.
  Actions actions{db};

  // Rows per table written by the frame. Comparing the three together shows whether a call wrote
  // anything; the braces in the tests fill them in this order.
  struct Counts {
    std::int64_t applied, outbox, audit;
    friend bool operator==(const Counts&, const Counts&) = default;
  };
  Counts counts() { return {db.count("applied_operation"), db.count("sync_outbox"), db.count("audit_log")}; }
};

const Json kSettings = {{"hourly_rate", "95.00"}, {"labour_unit", 6}};

TEST_F(FrameTest, RepeatWithTheSameRequestAnswersTheFirstResultAndWritesNothing) {
  const Identifier op = new_id();
  const Json data = {{"kind", "individual"}, {"last_name", "Huber"}};
  auto first = actions.create_customer(db.context(), op, "customer.create", data);
  ASSERT_TRUE(first) << first.error().message();
  const Counts after_first = counts();
  EXPECT_EQ(after_first, (Counts{1, 1, 1}));

  // The same data with its keys given in another order is the same request.
  auto again = actions.create_customer(db.context(), op, "customer.create",
                                       *parse_json(R"({"last_name":"Huber","kind":"individual"})"));
  ASSERT_TRUE(again) << again.error().message();
  // Equal records mean equal ids. A second run would have made a new id and failed here even if
  // the rest matched.
  EXPECT_EQ(*again, *first);  // the id made by the first run, not a new one
  EXPECT_EQ(actions.runs, 1);
  EXPECT_EQ(counts(), after_first);
}

// The first operation expected no stored setting, but version 2 exists by the time it is repeated.
// Running it again would conflict; the replay answers the recorded 1 instead, and the setting
// stays at version 2.
TEST_F(FrameTest, ReplayAnswersTheRecordedResultEvenAfterLaterChanges) {
  const Identifier first_op = new_id();
  ASSERT_EQ(actions.update_pdr_settings(db.context(), first_op, kSettings, std::nullopt), 1u);
  ASSERT_EQ(actions.update_pdr_settings(db.context(), new_id(), {{"labour_unit", 10}}, 1), 2u);

  auto replay = actions.update_pdr_settings(db.context(), first_op, kSettings, std::nullopt);
  ASSERT_TRUE(replay) << replay.error().message();
  EXPECT_EQ(*replay, 1u);
  EXPECT_EQ(actions.runs, 2);
  EXPECT_EQ(db.scalar("SELECT version FROM organization_setting WHERE key = 'pdr.settings'"), 2);
}

// Each case changes one thing against the accepted operation. Even a trailing blank inside a
// string counts as a change, unlike the key order in the test above.
TEST_F(FrameTest, AnotherRequestActionOrOrganizationUnderTheSameIdIsAMismatch) {
  const Identifier op = new_id();
  const Json data = {{"kind", "individual"}, {"last_name", "Huber"}};
  ASSERT_TRUE(actions.create_customer(db.context(), op, "customer.create", data));
  const store::OperationContext other_org = db.add_organization("Zweite Werkstatt");

  struct Case {
    const char* what;
    store::OperationContext context;
    std::string_view action;
    Json data;
  };
  // In the last case, action and data are equal, so the request hash is equal too. The mismatch
  // must therefore come from the organization stored with the operation.
  const Case cases[] = {
      {"changed data", db.context(), "customer.create", {{"kind", "individual"}, {"last_name", "Hubers"}}},
      {"whitespace inside a string", db.context(), "customer.create", {{"kind", "individual"}, {"last_name", "Huber "}}},
      {"another action", db.context(), "vehicle.create", data},
      {"another organization", other_org, "customer.create", data},
  };
  const Counts before = counts();
  for (const auto& c : cases) {
    auto result = actions.create_customer(c.context, op, c.action, c.data);
    ASSERT_FALSE(result) << c.what;
    EXPECT_EQ(result.error().kind(), ErrorKind::IdempotencyMismatch) << c.what;
    EXPECT_EQ(result.error().message(),
              "operation " + uuid_string(op) + " was already applied with a different request")
        << c.what;
  }
  EXPECT_EQ(actions.runs, 1);
  EXPECT_EQ(counts(), before);
}

// The first attempt expects version 1 while nothing is stored, so it fails and leaves all three
// tables empty. Another operation then creates version 1, and the retry under the original id
// succeeds with version 2. That makes three runs but only two sets of rows; had the failure been
// logged, the retry could not have run.
TEST_F(FrameTest, FailedRunLeavesNoRecordSoARetryRunsAgain) {
  const Identifier op = new_id();
  // Expects version 1 of a setting that does not exist yet.
  auto failed = actions.update_pdr_settings(db.context(), op, kSettings, 1);
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error().message(),
            "setting pdr.settings was modified concurrently (expected version 1, current version 0)");
  EXPECT_EQ(counts(), (Counts{0, 0, 0}));

  ASSERT_EQ(actions.update_pdr_settings(db.context(), new_id(), {{"labour_unit", 1}}, std::nullopt), 1u);
  auto retried = actions.update_pdr_settings(db.context(), op, kSettings, 1);
  ASSERT_TRUE(retried) << retried.error().message();
  EXPECT_EQ(*retried, 2u);
  EXPECT_EQ(actions.runs, 3);
  EXPECT_EQ(counts(), (Counts{2, 2, 2}));
}

TEST_F(FrameTest, LogRowHoldsActionHashResultAndTheOperationInstant) {
  const Identifier op = new_id();
  ASSERT_EQ(actions.update_pdr_settings(db.context(), op, kSettings, std::nullopt), 1u);

  // Keys are listed in another order than in `update_pdr_settings`; the hash must not depend on
  // it.
  const Json request = {{"expected_version", nullptr}, {"settings", kSettings}};
  const Json expected = {{"operation_id", uuid_string(op)},
                         {"organization_id", uuid_string(db.context().organization_id)},
                         {"command", "pdr_settings.update"},
                         {"request_hash", request_hash("pdr_settings.update", request)},
                         {"result", "1"},
                         {"actor_id", uuid_string(db.context().actor_id)},
                         {"device_id", uuid_string(db.context().device_id)},
                         {"applied_at", "2026-01-31T08:15:00.123Z"}};
  // `SELECT *` makes the column set part of the expectation, so adding a column to the table also
  // means adding it here. The result is the JSON text "1", not an integer.
  EXPECT_EQ(db.rows("SELECT * FROM applied_operation"), Json::array({expected}));
  // The change records carry the same instant.
  EXPECT_EQ(db.text("SELECT created_at FROM sync_outbox"), "2026-01-31T08:15:00.123Z");
}

TEST_F(FrameTest, ActionWithoutValueStoresNullAndItsReplayHasNoEffect) {
  const Identifier op = new_id();
  const Identifier draft = new_id();
  ASSERT_TRUE(actions.discard_draft(db.context(), op, draft));
  // The JSON text `null` is stored, not an SQL NULL, so the replay has a value to read.
  EXPECT_EQ(db.text("SELECT result FROM applied_operation"), "null");
  // The removal travels as a "delete" event carrying only the id; the entry names it "deleted".
  EXPECT_EQ(db.rows("SELECT o.operation, o.entity_version, o.payload, a.action FROM sync_outbox o "
                    "JOIN audit_log a ON a.operation_id = o.operation_id"),
            (Json{{{"operation", "delete"}, {"entity_version", 3},
                   {"payload", R"({"id":")" + uuid_string(draft) + R"("})"}, {"action", "deleted"}}}));

  ASSERT_TRUE(actions.discard_draft(db.context(), op, draft));
  EXPECT_EQ(actions.runs, 1);
  EXPECT_EQ(counts(), (Counts{1, 1, 1}));
}

TEST_F(FrameTest, StoredResultThatNoLongerReadsIsASerializationErrorAndNothingRuns) {
  const Identifier op = new_id();
  ASSERT_EQ(actions.update_pdr_settings(db.context(), op, kSettings, std::nullopt), 1u);
  // The new value is valid JSON, a string where the action returns a number, so parsing passes and
  // reading it as u64 fails. Column 5 is the closing quote of the five characters `"one"`. The
  // frame must report this and not fall back to running the action a second time.
  db.exec(R"(UPDATE applied_operation SET result = '"one"')");

  auto replay = actions.update_pdr_settings(db.context(), op, kSettings, std::nullopt);
  ASSERT_FALSE(replay);
  EXPECT_EQ(replay.error().kind(), ErrorKind::Serialization);
  EXPECT_EQ(replay.error().message(),
            "serialization error: invalid type: string \"one\", expected u64 at line 1 column 5");
  EXPECT_EQ(actions.runs, 1);
}

TEST_F(FrameTest, LogRowThatDoesNotConvertIsAStorageError) {
  const Identifier op = new_id();
  ASSERT_EQ(actions.update_pdr_settings(db.context(), op, kSettings, std::nullopt), 1u);
  // The request still matches, yet the replay fails, because the row's timestamp has to convert
  // before an answer is given. Index 7 counts from zero: `applied_at` is the eighth value in the
  // row expected by the log row test above.
  db.exec("UPDATE applied_operation SET applied_at = '31.01.2026 08:15'");

  auto replay = actions.update_pdr_settings(db.context(), op, kSettings, std::nullopt);
  ASSERT_FALSE(replay);
  EXPECT_EQ(replay.error().message(), "storage error: Conversion error from type Text at index: 7, premature end of input");
  EXPECT_EQ(actions.runs, 1);
}

TEST(RequestHash, IsSha256OfNameZeroByteAndSortedCompactText) {
  EXPECT_EQ(request_hash("work_catalog.install_starter", Json::object()),
            "8325cd012253cc67904a8b3992d157b126729d0358e58b3a3126d5cf8a45b981");
  // The length is given because the text contains a zero byte: 28 characters of name, the zero and
  // the two braces make 31. Built without a length, the string would end after the name.
  EXPECT_EQ(request_hash("work_catalog.install_starter", Json::object()),
            sha256_hex(std::string("work_catalog.install_starter\0{}", 31)));

  // Keys sorted at every depth, control characters escaped, solidus and non-ASCII raw.
  const Json request = *parse_json(R"({"data":{"z":"ü/\u0001\"","a":[{"y":1.5,"b":null,"a":-3}],"B":true}})");
  // Sorting is by byte value, so "B" comes before "a". Only object keys are sorted; array elements
  // keep their order.
  EXPECT_EQ(to_compact_text(request), R"({"data":{"B":true,"a":[{"a":-3,"b":null,"y":1.5}],"z":"ü/\u0001\""}})");
  // The literal digest pins the format. If the text form changed, repeats of operations already
  // logged would hash differently and be refused as mismatches.
  EXPECT_EQ(request_hash("customer.create", request),
            "bee5020fca8cc4c021731a2d186bc536835a4770ef1e7b7821670b0990f05c3c");
}

}  // namespace
}  // namespace korvanta::core
