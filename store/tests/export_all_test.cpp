// The export of all data: the value of each kind of column, and the whole file of a small
// workshop in its layout.
#include <gtest/gtest.h>

#include <string>

#include "base/timestamp.hpp"
#include "store/export/export_all.hpp"
#include "store/migrate.hpp"
#include "store/tests/store_fixture.hpp"

namespace korvanta::store {
namespace {

using testing::StoreFixture;

// Gives the tests raw SQL on the fixture's own connection, one helper to change the database and
// one to read a single value through the converter the export is tested with.
class ExportAll : public StoreFixture {
 protected:
  // The SQL may hold several statements, as the workshop's three inserts do. A failed ASSERT
  // leaves just this helper, not the test that called it, so the test runs on with the failure
  // recorded.
  void exec(const std::string& sql) {
    auto done = store->connection.exec(sql);
    ASSERT_TRUE(done) << done.error().message() << "\n" << sql;
  }

  // The one column of "SELECT <expression>", as exported.
  std::string value_of(const std::string& expression) {
    // The expression is pasted in as SQL, so text needs its own single quotes. Without a FROM the
    // query gives one row, whose single column is index 0.
    auto query = store->connection.prepare("SELECT " + expression);
    EXPECT_TRUE(query) << expression;
    if (!query) return "";
    // An error and a missing row both count as false here, so either is reported with the
    // expression that caused it.
    EXPECT_TRUE(query->step().value_or(false)) << expression;
    return to_compact_text(sqlite_value_to_json(*query, 0));
  }
};

// Text becomes nested JSON when it begins with a brace or bracket and the whole of it parses;
// otherwise it stays a string. So '42' keeps its quotes and a leading space keeps ' {}' a string,
// while trailing spaces after a complete array do no harm. Nested keys come out sorted and the
// last of two equal keys wins. The byte fc is not valid UTF-8 and turns into U+FFFD, the three
// bytes ef bf bd, before the text is embedded or quoted.
TEST_F(ExportAll, EachKindOfValue) {
  // These two stand on either side of the nesting limit: 127 open brackets are still embedded as
  // an array, 128 come back as a quoted string.
  const std::string deep_127 = std::string(127, '[') + std::string(127, ']');
  const std::string deep_128 = std::string(128, '[') + std::string(128, ']');
  const struct {
    std::string expression;
    std::string exported;
  } cases[] = {
      {"NULL", "null"},
      {"-9223372036854775808", "-9223372036854775808"},
      {"1.5", "1.5"},
      {"2.0", "2.0"},
      {"9e999", "null"},  // infinite
      {"x'7b7d'", "null"},  // a BLOB, even one holding "{}"
      {"''", R"("")"},
      {"'42'", R"("42")"},
      {"'[1,2'", R"("[1,2")"},
      {"' {}'", R"(" {}")"},
      {"'{}'", "{}"},
      {"'{\"b\":1,\"a\":{\"d\":2,\"c\":3}}'", R"({"a":{"c":3,"d":2},"b":1})"},
      {"'{\"k\":1,\"k\":2}'", R"({"k":2})"},
      {"'[1e2, 1.50, 18446744073709551615, -7]  '", "[100.0,1.5,18446744073709551615,-7]"},
      {"'{\"a\":1} x'", R"("{\"a\":1} x")"},
      {"'" + deep_127 + "'", deep_127},
      {"'" + deep_128 + "'", "\"" + deep_128 + "\""},
      {"'[\"]]]]\"]'", R"(["]]]]"])"},
      {"CAST(x'4dfc6c6c6572' AS TEXT)", "\"M\xef\xbf\xbdller\""},
      {"CAST(x'5b22fc225d' AS TEXT)", "[\"\xef\xbf\xbd\"]"},
  };
  for (const auto& c : cases) EXPECT_EQ(value_of(c.expression), c.exported) << c.expression;
}

TEST_F(ExportAll, TheFileOfASmallWorkshop) {
  // The later rows refer to the earlier ones by id. The display name holds a real tab, which the
  // export must show as \t, and the setting's value is JSON text with its keys out of order.
  exec(R"(INSERT INTO organization (id, name, created_at) VALUES
            ('00000000-0000-4000-8000-000000000001', 'Dellenwerk Müller', '2026-01-31T08:15:00.042Z');
          INSERT INTO actor (id, organization_id, kind, display_name, created_at) VALUES
            ('00000000-0000-4000-8000-000000000002', '00000000-0000-4000-8000-000000000001', 'local_owner',
             'Ina "Chefin"	Ober', '2026-01-31T08:15:00.042Z');
          INSERT INTO organization_setting (organization_id, key, value, version, updated_at, updated_by) VALUES
            ('00000000-0000-4000-8000-000000000001', 'job_number.prefix', '{"prefix":"A-","digits":4,"empty":[]}', 2,
             '2026-02-01T09:00:00.000Z', '00000000-0000-4000-8000-000000000002'))");
  auto exported = export_all_tables(*store);
  ASSERT_TRUE(exported) << exported.error().message();
  // Moved out of the result so that the two values that vary can be replaced below.
  Json data = std::move(*exported);
  // An ASSERT, because get would throw on anything that is not a string.
  ASSERT_TRUE(data["exported_at"].is_string());
  EXPECT_TRUE(parse_timestamp(data["exported_at"].get<std::string>()).has_value());
  // The time differs with each run, so once it has proved to be a timestamp it is pinned to a
  // fixed one.
  data["exported_at"] = "2026-03-14T10:00:00.000Z";
  ASSERT_EQ(data["schema_version"], compiled_migrations().back().version);
  // Pinned after the check against the newest migration, so that a further migration does not
  // change the expected text by its number alone.
  data["schema_version"] = 9;

  // The comparison is exact: sorted keys, two spaces of indentation, empty tables as [], NULL
  // columns as null, umlauts unescaped and no newline at the end. A table or column added to the
  // export has to be added here too.
  EXPECT_EQ(to_pretty_text(data), R"({
  "exported_at": "2026-03-14T10:00:00.000Z",
  "format": "korvanta-export",
  "format_version": 1,
  "note": "Fotos und PDF-Dateien sind nicht enthalten; sie liegen in der Datensicherung.",
  "schema_version": 9,
  "tables": {
    "accounting_export": [],
    "accounting_export_item": [],
    "actor": [
      {
        "created_at": "2026-01-31T08:15:00.042Z",
        "display_name": "Ina \"Chefin\"\tOber",
        "id": "00000000-0000-4000-8000-000000000002",
        "kind": "local_owner",
        "organization_id": "00000000-0000-4000-8000-000000000001",
        "remote_user_ref": null
      }
    ],
    "attachment": [],
    "audit_log": [],
    "case_document": [],
    "customer": [],
    "email_message": [],
    "employee": [],
    "invoice_draft": [],
    "issued_document": [],
    "job": [],
    "job_calculation": [],
    "job_calculation_revision": [],
    "number_sequence": [],
    "organization": [
      {
        "cloud_linked_at": null,
        "cloud_organization_ref": null,
        "created_at": "2026-01-31T08:15:00.042Z",
        "id": "00000000-0000-4000-8000-000000000001",
        "name": "Dellenwerk Müller"
      }
    ],
    "organization_setting": [
      {
        "key": "job_number.prefix",
        "organization_id": "00000000-0000-4000-8000-000000000001",
        "updated_at": "2026-02-01T09:00:00.000Z",
        "updated_by": "00000000-0000-4000-8000-000000000002",
        "value": {
          "digits": 4,
          "empty": [],
          "prefix": "A-"
        },
        "version": 2
      }
    ],
    "payment": [],
    "payment_reminder": [],
    "vehicle": []
  }
})");
}

// The export answers with an error naming the table instead of a file that silently lacks it.
TEST_F(ExportAll, AMissingTableEndsTheExport) {
  exec("DROP TABLE payment_reminder");
  auto exported = export_all_tables(*store);
  ASSERT_FALSE(exported);
  EXPECT_EQ(exported.error().message(), "storage error: no such table: payment_reminder");
}

}  // namespace
}  // namespace korvanta::store
