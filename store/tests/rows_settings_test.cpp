/*
 * Runs setting reads and writes and number draws against the database that RowsFixture supplies,
 * with a write transaction of its own for each save or draw. The settings tests hand in the
 * version they mean to replace, check the new version or the conflict that comes back, and read
 * the raw row to see that a refusal changed nothing. The sequence tests count per organization and
 * series and show that a failed transaction gives its numbers back. The tenants home and other
 * serve to show that one organization's rows do not answer for the other's.
 */
#include "store/rows/settings.hpp"

#include <gtest/gtest.h>

#include <limits>

#include "base/json.hpp"
#include "store/rows/number_sequence.hpp"
#include "store/tests/rows_fixture.hpp"

namespace korvanta::store {
namespace {

using testing::RowsFixture;
using testing::Tenant;

class SettingsTest : public RowsFixture {
 protected:
  // The time is pinned to 2026-01-01T00:00:00.123Z, while the operation id is new on every call,
  // so two saves do not share one.
  OperationContext context_of(const Tenant& tenant) const {
    return {Timestamp::from_millis(1767225600123), tenant.organization, new_id(), tenant.actor};
  }

  // An expected version of nullopt asks for a first save, a number asks to replace exactly that
  // stored version. Success returns the version now stored.
  Result<std::uint64_t> save(const Tenant& tenant, std::string_view key, const Json& value,
                             std::optional<std::uint64_t> expected) {
    return write([&](Transaction& tx) { return write_setting(tx, context_of(tenant), key, value, expected); });
  }

  Result<std::optional<StoredSetting>> load(const Tenant& tenant, std::string_view key) {
    return read([&](Transaction& tx) { return read_setting(tx, tenant.organization, key); });
  }

  // The query filters by key alone, so it is useful while just one organization holds that key.
  // Without a row the fixture answers "no row".
  std::string stored_text(std::string_view key) {
    return scalar("SELECT value || ' v' || version FROM organization_setting WHERE key = '" + std::string(key) + "'");
  }
};

// A failed ASSERT in here leaves this helper and not the calling test.
void expect_conflict(const Result<std::uint64_t>& result, std::string_view key, std::uint64_t expected,
                     std::uint64_t current) {
  ASSERT_FALSE(result);
  const auto* conflict = result.error().get_if<CoreError::Conflict>();
  ASSERT_NE(conflict, nullptr) << result.error().message();
  EXPECT_EQ(conflict->entity, "setting");
  EXPECT_EQ(conflict->id, key);
  EXPECT_EQ(conflict->expected, expected);
  EXPECT_EQ(conflict->current, current);
}

TEST_F(SettingsTest, AKeyNeverStoredOrStoredForAnotherOrganizationReadsAsNone) {
  ASSERT_TRUE(save(other, "pdr.settings", Json{{"rate", 1}}, std::nullopt));
  auto mine = load(home, "pdr.settings");
  ASSERT_TRUE(mine) << mine.error().message();
  EXPECT_FALSE(mine->has_value());
  auto theirs = load(other, "pdr.settings");
  ASSERT_TRUE(theirs && theirs->has_value());
  EXPECT_EQ((*theirs)->value, (Json{{"rate", 1}}));
  EXPECT_EQ((*theirs)->version, 1u);
}

TEST_F(SettingsTest, FirstSaveThenSavesOverTheStoredVersion) {
  auto first = save(home, "invoicing", Json{{"b", 1}, {"a", Json::array({1, 2})}}, std::nullopt);
  ASSERT_TRUE(first) << first.error().message();
  EXPECT_EQ(*first, 1u);
  // Stored compact, members in ascending key order.
  EXPECT_EQ(stored_text("invoicing"), R"({"a":[1,2],"b":1} v1)");

  // A missing expectation is reported as version 0, against the stored 1.
  expect_conflict(save(home, "invoicing", Json{{"x", 1}}, std::nullopt), "invoicing", 0, 1);
  EXPECT_EQ(stored_text("invoicing"), R"({"a":[1,2],"b":1} v1)") << "a refused first save leaves the value";

  auto second = save(home, "invoicing", Json{{"x", 2}}, 1);
  ASSERT_TRUE(second) << second.error().message();
  EXPECT_EQ(*second, 2u);
  // The save above moved the row from 1 to 2, so a writer still holding 1 is turned away.
  expect_conflict(save(home, "invoicing", Json{{"x", 3}}, 1), "invoicing", 1, 2);
  EXPECT_EQ(stored_text("invoicing"), R"({"x":2} v2)");

  auto loaded = load(home, "invoicing");
  ASSERT_TRUE(loaded && loaded->has_value());
  EXPECT_EQ((*loaded)->value, (Json{{"x", 2}}));
  EXPECT_EQ((*loaded)->version, 2u);
}

TEST_F(SettingsTest, SavingOverAVersionOfAKeyNeverStoredConflictsWithCurrentZero) {
  expect_conflict(save(home, "email.settings", Json::object(), 3), "email.settings", 3, 0);
  EXPECT_EQ(stored_text("email.settings"), "no row");
  // The other organization's row is not this organization's.
  ASSERT_TRUE(save(other, "email.settings", Json::object(), std::nullopt));
  // The other row stands at version 1, the very number expected here, and the current version is
  // still reported as 0.
  expect_conflict(save(home, "email.settings", Json::object(), 1), "email.settings", 1, 0);
}

TEST_F(SettingsTest, AnExpectedVersionBeyondTheSignedRangeRunsNothing) {
  ASSERT_TRUE(save(home, "pdr.settings", Json{{"a", 1}}, std::nullopt));
  // 1 << 63 is 9223372036854775808, one more than a signed 64-bit integer can hold.
  auto result = save(home, "pdr.settings", Json{{"a", 2}}, std::uint64_t{1} << 63);
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error().kind(), ErrorKind::Storage);
  EXPECT_EQ(result.error().message(), "storage error: version overflow");
  EXPECT_EQ(stored_text("pdr.settings"), R"({"a":1} v1)");
}

TEST_F(SettingsTest, StoredTextTheStrictReaderRefusesIsASerializationError) {
  // SQLite's json_valid admits a key given twice; the program's reader does not.
  exec("INSERT INTO organization_setting VALUES ('" + uuid_string(home.organization) +
       R"(', 'pdr.settings', '{"a":1,"a":2}', 1, '2026-01-01T00:00:00.000Z', ')" + uuid_string(home.actor) + "')");
  auto loaded = load(home, "pdr.settings");
  ASSERT_FALSE(loaded);
  EXPECT_EQ(loaded.error().kind(), ErrorKind::Serialization);
  // Comparing with the parser's own message keeps its wording out of this test.
  EXPECT_EQ(loaded.error().message(), (parse_json(R"({"a":1,"a":2})").error().message()));
}

class NumberSequenceTest : public RowsFixture {
 protected:
  Result<std::uint64_t> draw(const Tenant& tenant, std::string_view series) {
    return write([&](Transaction& tx) { return next_sequence_value(tx, tenant.organization, series); });
  }
};

TEST_F(NumberSequenceTest, EachOrganizationAndSeriesCountsFromOneOnItsOwn) {
  struct Draw {
    const Tenant* tenant;
    std::string_view series;
    std::uint64_t expected;
  };
  const Draw draws[] = {
      {&home, "job", 1},       {&home, "job", 2},       {&other, "job", 1},      {&home, "RE", 1},
      {&home, "RE:2025", 1},   {&home, "RE:2026", 1},   {&home, "RE:2025", 2},   {&home, "job", 3},
  };
  for (const auto& d : draws) {
    auto value = draw(*d.tenant, d.series);
    ASSERT_TRUE(value) << value.error().message();
    EXPECT_EQ(*value, d.expected) << d.series;
  }
}

TEST_F(NumberSequenceTest, ADrawThatIsRolledBackIsHandedOutAgain) {
  ASSERT_EQ(draw(home, "job").value_or(0), 1u);
  auto failed = write([&](Transaction& tx) -> Result<std::uint64_t> {
    // Inside the transaction the draws count on: 2 after the committed 1, and 1 for a series that
    // has no row yet.
    EXPECT_EQ(next_sequence_value(tx, home.organization, "job").value_or(0), 2u);
    EXPECT_EQ(next_sequence_value(tx, home.organization, "fresh").value_or(0), 1u);
    return std::unexpected(CoreError::rule("customer_archived"));
  });
  ASSERT_FALSE(failed);
  EXPECT_EQ(draw(home, "job").value_or(0), 2u);
  // The new series' row is rolled back too, not just its count.
  EXPECT_EQ(scalar("SELECT count(*) FROM number_sequence WHERE series = 'fresh'"), "0");
}

TEST_F(NumberSequenceTest, ACounterAtTheEndOfItsRangeFailsInsteadOfWrapping) {
  // Drawing needs next_value + 1, which overflows into a REAL that the INTEGER column refuses.
  exec("INSERT INTO number_sequence VALUES ('" + uuid_string(home.organization) + "', 'job', 9223372036854775807)");
  auto value = draw(home, "job");
  ASSERT_FALSE(value);
  EXPECT_EQ(value.error().message(), "storage error: cannot store REAL value in INTEGER column number_sequence.next_value");
}

}  // namespace
}  // namespace korvanta::store
