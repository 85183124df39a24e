// The audit trail over a real schema: which entries it lists, in which order and form, and which
// stored rows make it fail.
#include "core/audit_trail.hpp"

#include <gtest/gtest.h>

#include "store/tests/rows_fixture.hpp"

namespace korvanta::core {
namespace {

struct AuditTrailTest : store::testing::RowsFixture {
  // One audit_log row, written as given (also what the change frame would never write).
  void entry(const store::testing::Tenant& tenant, std::string_view type, std::string_view id, std::string_view at,
             std::int64_t version, std::string_view action, std::string_view details = "null",
             std::optional<Identifier> actor = std::nullopt) {
    // The device is looked up through the tenant's organization, so the entry refers to a device
    // stored for it. ?2 serves both the row and this lookup.
    auto stmt = db().prepare(
        "INSERT INTO audit_log (id, organization_id, at, actor_id, device_id, operation_id, entity_type, entity_id, "
        "entity_version, action, details) VALUES (?1, ?2, ?3, ?4, (SELECT id FROM device WHERE organization_id = ?2), "
        "?5, ?6, ?7, ?8, ?9, ?10)");
    ASSERT_TRUE(stmt) << stmt.error().message();
    const std::string values[] = {uuid_string(new_id()), uuid_string(tenant.organization), std::string(at),
                                  uuid_string(actor.value_or(tenant.actor)), uuid_string(new_id()),
                                  std::string(type), std::string(id)};
    // SQLite numbers its parameters from 1, hence i + 1; the array has to follow ?1 to ?7, with
    // the operation id at ?5. A failed ASSERT leaves only entry(), and the calling test goes on.
    for (int i = 0; i < 7; ++i) ASSERT_TRUE(stmt->bind(i + 1, values[i]));
    ASSERT_TRUE(stmt->bind(8, version));
    ASSERT_TRUE(stmt->bind(9, action));
    // The default is the JSON text null, not an SQL NULL.
    ASSERT_TRUE(stmt->bind(10, details));
    auto done = stmt->run();
    ASSERT_TRUE(done) << done.error().message();
  }

  // Success gives a JSON array and failure a text that starts with error, so one string comparison
  // covers both and a failure prints its reason.
  std::string trail(std::string_view type, std::string_view id) {
    auto entries = audit_trail_entries(*store, type, id);
    if (!entries) return "error: " + entries.error().message();
    return audit_trail_text(*entries);
  }
};

TEST(AuditTrailEntityType, OnlyTheFourTypesByteForByte) {
  for (auto type : {"job", "vehicle", "customer", "issued_document"}) EXPECT_TRUE(is_audit_trail_entity_type(type));
  for (auto type : {"Job", "job ", " job", "payment", "setting", "issued-document", ""}) {
    EXPECT_FALSE(is_audit_trail_entity_type(type)) << '"' << type << '"';
  }
}

TEST_F(AuditTrailTest, ListsOldestFirstThenByVersionInEntryKeyOrder) {
  const std::string id = uuid_string(home.customer);
  // Written out of order; two entries share an instant.
  entry(home, "customer", id, "2026-01-31T09:00:00.000Z", 4, "archived");
  entry(home, "customer", id, "2026-01-31T08:00:00.000Z", 1, "created");
  // Versions 2 and 3 have the same instant and 3 is written first, so the version has to put them
  // right. In details z is written before a and y before b; they come out sorted at both levels,
  // while the entry's own keys keep their fixed order.
  entry(home, "customer", id, "2026-01-31T08:30:00.500Z", 3, "updated", R"({"z":1,"a":{"y":2,"b":3}})");
  entry(home, "customer", id, "2026-01-31T08:30:00.500Z", 2, "updated");
  // Not of this entity.
  entry(home, "vehicle", id, "2026-01-31T08:10:00.000Z", 1, "created");
  entry(home, "customer", uuid_string(new_id()), "2026-01-31T08:10:00.000Z", 1, "created");

  EXPECT_EQ(trail("customer", id),
            R"([{"at":"2026-01-31T08:00:00.000Z","actor":"Inhaber","version":1,"action":"created","details":null},)"
            R"({"at":"2026-01-31T08:30:00.500Z","actor":"Inhaber","version":2,"action":"updated","details":null},)"
            R"({"at":"2026-01-31T08:30:00.500Z","actor":"Inhaber","version":3,"action":"updated",)"
            R"("details":{"a":{"b":3,"y":2},"z":1}},)"
            R"({"at":"2026-01-31T09:00:00.000Z","actor":"Inhaber","version":4,"action":"archived","details":null}])");
}

TEST_F(AuditTrailTest, SpansOrganizationsAndMatchesTheIdTextExactly) {
  // The test stores no job with this id; the trail is found from the log entries.
  const Identifier job = new_id();
  const std::string id = uuid_string(job);
  // Gives the second tenant's actor a name of its own, so the output shows whether each entry is
  // joined to its own actor.
  exec("UPDATE actor SET display_name = 'Nachbarin' WHERE id = '" + uuid_string(other.actor) + "'");
  entry(home, "job", id, "2026-01-31T08:00:00.000Z", 1, "created");
  entry(other, "job", id, "2026-01-31T08:00:01Z", 2, "status_changed");  // read and written again

  EXPECT_EQ(trail("job", id),
            R"([{"at":"2026-01-31T08:00:00.000Z","actor":"Inhaber","version":1,"action":"created","details":null},)"
            R"({"at":"2026-01-31T08:00:01.000Z","actor":"Nachbarin","version":2,"action":"status_changed",)"
            R"("details":null}])");

  std::string upper = id;
  std::ranges::transform(upper, upper.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  EXPECT_EQ(trail("job", upper), "[]");
  // A text that is no id is not an error; it just matches nothing.
  EXPECT_EQ(trail("job", "not an id"), "[]");
  EXPECT_EQ(trail("job", id.substr(1)), "[]");
}

TEST_F(AuditTrailTest, EntryWithoutItsActorIsNotListed) {
  const std::string id = uuid_string(home.vehicle);
  exec("PRAGMA foreign_keys = OFF");
  entry(home, "vehicle", id, "2026-01-31T08:00:00.000Z", 1, "created", "null", new_id());
  exec("PRAGMA foreign_keys = ON");
  entry(home, "vehicle", id, "2026-01-31T08:05:00.000Z", 2, "updated");
  EXPECT_EQ(trail("vehicle", id),
            R"([{"at":"2026-01-31T08:05:00.000Z","actor":"Inhaber","version":2,"action":"updated","details":null}])");
}

TEST_F(AuditTrailTest, RowThatDoesNotReadFailsTheWholeTrail) {
  struct Case {
    const char* what;
    std::string at;
    std::int64_t version;
    std::string details;
    std::string message;
  };
  // A version of -1 can be stored and fails only when it is read. In the last case column 10 is
  // the closing quote of the second a: the repeated key is an error, where many JSON parsers would
  // keep one of the two values.
  const Case cases[] = {
      {"unreadable instant", "31.01.2026 08:15:00", 2, "null",
       "storage error: Conversion error from type Text at index: 0, input contains invalid characters"},
      {"negative version", "2026-01-31T08:15:00.000Z", -1, "null",
       "storage error: Conversion error from type Text at index: 0, out of range integral type conversion attempted"},
      {"details with a key twice", "2026-01-31T08:15:00.000Z", 2, R"({"a":1,"a":2})",
       "storage error: Conversion error from type Text at index: 0, duplicate field `a` at line 1 column 10"},
  };
  for (const auto& c : cases) {
    // A fresh id for each case keeps the bad row of one case out of the trail of the next.
    const std::string id = uuid_string(new_id());
    // A readable entry comes first, which shows that one bad row fails the call instead of giving
    // a shortened list.
    entry(home, "issued_document", id, "2026-01-31T08:00:00.000Z", 1, "issued");
    entry(home, "issued_document", id, c.at, c.version, "issued", c.details);
    auto entries = audit_trail_entries(*store, "issued_document", id);
    ASSERT_FALSE(entries) << c.what;
    EXPECT_EQ(entries.error().kind(), ErrorKind::Storage) << c.what;
    EXPECT_EQ(entries.error().message(), c.message) << c.what;
  }
}

}  // namespace
}  // namespace korvanta::core
