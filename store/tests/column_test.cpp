/*
 * Checks how SQLite result columns are turned into typed values and what error text comes out when
 * that fails. The fixture runs a SELECT against an in-memory database and hands back its first
 * row, from which the column readers take values by name. Failures are compared as whole strings,
 * often with a column position, so the order of columns in a SELECT is part of the expectation.
 * Later tests build on the single readers: metadata columns read in a fixed sequence, and JSON
 * documents held in text columns.
 */
#include "store/column.hpp"

#include <sqlite3.h>

#include <gtest/gtest.h>

#include "base/json.hpp"
#include "store/column_json.hpp"

namespace korvanta::store {
namespace {

const std::string kId = "0190a0b0-c0d0-7abc-8def-0123456789ab";

class ColumnTest : public ::testing::Test {
 protected:
  // A memory database is private to its connection, so each test starts empty and leaves nothing
  // on disk.
  ColumnTest() : db_(*Database::open(":memory:", SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE)) {}

  // One result row of `sql`; the statement stays alive in the fixture.
  Row row(std::string_view sql) {
    auto stmt = db_.prepare(sql);
    EXPECT_TRUE(stmt) << sql;
    // The statement is moved into the fixture before it is stepped, so the Row is built from the
    // stored statement and not from the local one, which ends with this call.
    statements_.push_back(std::move(*stmt));
    EXPECT_EQ(statements_.back().step(), true) << sql;
    return Row(statements_.back());
  }

  // Must stay declared before statements_: members are destroyed in reverse order, so the
  // statements go before the connection they were prepared on.
  Database db_;
  std::vector<Statement> statements_;
};

template <class T>
std::string failure(const ColumnResult<T>& result) {
  return result ? "<decoded>" : result.error().text();
}

TEST_F(ColumnTest, IdentifiersInAnyStandardForm) {
  Row r = row("SELECT 'x' AS a, '0190A0B0-C0D0-7ABC-8DEF-0123456789AB' AS upper_id, "
              "'0190a0b0c0d07abc8def0123456789ab' AS simple_id, NULL AS none_id");
  EXPECT_EQ(uuid_string(*id_column(r, "upper_id")), kId);
  EXPECT_EQ(uuid_string(*id_column(r, "SIMPLE_ID")), kId);  // names match without regard to ASCII case
  EXPECT_EQ(optional_id_column(r, "none_id").value(), std::optional<Identifier>());
  EXPECT_EQ(uuid_string(optional_id_column(r, "simple_id")->value()), kId);
}

TEST_F(ColumnTest, FailuresNameClassPositionAndCause) {
  // Positions count from zero, from a at 0 to cut_text at 14. The leading column a keeps id off
  // position 0, so a true position can be told from a fixed 0. Casting a blob to text is how bytes
  // that are not valid UTF-8 get into a text value.
  Row r = row(
      "SELECT 1 AS a, 'abcd' AS id, '31.01.2026' AS created_at, '31.01.2026' AS archived_at, NULL AS created_by, "
      "5 AS organization_id, X'00' AS blob_id, CAST(X'61FF62' AS TEXT) AS bad_text, -1 AS size_bytes, "
      "'2026-02-30' AS service_date, 70000 AS payment_terms_days, 'Anfrage' AS status, "
      "'abcd' AS customer_id, 2.5 AS real_id, CAST(X'61E282' AS TEXT) AS cut_text");
  // Here what holds the message actually produced, computed while the table is built; it is not a
  // case label.
  struct Case {
    std::string what;
    std::string error;
  };
  const auto enumeration = [](std::string_view text) -> std::optional<int> {
    if (text == "anfrage") return 0;
    return std::nullopt;
  };
  // A wrong column type names the true position, as does text that id_column, timestamp_column or
  // date_column cannot convert. The optional id, timestamp and date readers, size_column and
  // enum_column report 0 for a failed conversion: archived_at is column 3 but its message says 0.
  // 70000 exceeds the 16-bit maximum of 65535, and 4294967296 is one more than 32 bits can hold.
  // In bad_text the byte FF follows one good byte, hence index 1; cut_text ends after two bytes of
  // a three-byte character.
  const Case cases[] = {
      {failure(id_column(r, "id")),
       "Conversion error from type Text at index: 1, invalid length: expected length 32 for simple format, found 4"},
      {failure(optional_id_column(r, "customer_id")),
       "Conversion error from type Text at index: 0, invalid length: expected length 32 for simple format, found 4"},
      {failure(timestamp_column(r, "created_at")), "Conversion error from type Text at index: 2, premature end of input"},
      {failure(optional_timestamp_column(r, "archived_at")),
       "Conversion error from type Text at index: 0, premature end of input"},
      {failure(id_column(r, "created_by")), "Invalid column type Null at index: 4, name: created_by"},
      {failure(optional_id_column(r, "organization_id")), "Invalid column type Integer at index: 5, name: organization_id"},
      {failure(id_column(r, "blob_id")), "Invalid column type Blob at index: 6, name: blob_id"},
      {failure(id_column(r, "real_id")), "Invalid column type Real at index: 13, name: real_id"},
      {failure(id_column(r, "bad_text")), "invalid utf-8 sequence of 1 bytes from index 1"},
      {failure(r.optional_text("cut_text")), "incomplete utf-8 byte sequence from index 1"},
      {failure(id_column(r, "missing")), "Invalid column name: missing"},
      {failure(size_column(r, "size_bytes")),
       "Conversion error from type Text at index: 0, out of range integral type conversion attempted"},
      {failure(size_column(r, "status")), "Invalid column type Text at index: 11, name: status"},
      {failure(optional_date_column(r, "service_date")), "Conversion error from type Text at index: 0, input is out of range"},
      {failure(date_column(r, "service_date")), "Conversion error from type Text at index: 9, input is out of range"},
      {failure(optional_u16_column(r, "payment_terms_days")), "Integer 70000 out of range at index 10"},
      {failure(to_optional_u32(std::int64_t{4294967296})),
       "Conversion error from type Text at index: 0, out of range integral type conversion attempted"},
      {failure(enum_column(r, "status", enumeration)),
       "Conversion error from type Text at index: 0, invalid stored value: status=Anfrage"},
      {failure(enum_column(r, "STATUS", enumeration)),
       "Conversion error from type Text at index: 0, invalid stored value: STATUS=Anfrage"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.what, c.error);
  // Every one of them reaches a service as a storage error carrying its text.
  CoreError error = id_column(r, "created_by").error();
  EXPECT_EQ(error.kind(), ErrorKind::Storage);
  EXPECT_EQ(error.message(), "storage error: Invalid column type Null at index: 4, name: created_by");
}

// A column position is remembered from one row to the next; whatever a reader skips on some rows,
// and however it spells a name, every lookup must still find the column a search would find.
TEST_F(ColumnTest, LookupsFindTheirColumnOnEveryRowWhateverTheReaderSkips) {
  ASSERT_TRUE(db_.exec("CREATE TABLE t (a TEXT, b TEXT, c TEXT);"
                       "INSERT INTO t VALUES ('a1', 'b1', 'c1'), (NULL, 'b2', 'c2'), ('a3', 'b3', 'c3')"));
  // twice names two columns, first a and then c, and Mixed is b again, so the value returned tells
  // which column a lookup hit.
  auto stmt = db_.prepare("SELECT a, b, c, a AS twice, c AS twice, b AS Mixed FROM t ORDER BY rowid");
  ASSERT_TRUE(stmt);
  // Per row: c, then a, then b only where a is there, then the first of two equal names asked in
  // another case, then a name asked in another case than the statement's.
  std::vector<std::string> seen;
  while (*stmt->step()) {
    Row r(*stmt);
    std::string line = r.text("c").value();
    const auto a = r.optional_text("a").value();
    line += " " + a.value_or("-");
    if (a) line += " " + r.text("b").value();
    line += " " + r.optional_text("TWICE").value().value_or("-");
    line += " " + r.text("mixed").value();
    line += " " + r.text("Mixed").value();
    seen.push_back(line);
  }
  // For the second row: c gives c2, a is NULL and prints as -, b is skipped, TWICE finds the first
  // of the pair and so prints - and not c2, and both spellings of Mixed give b2.
  EXPECT_EQ(seen, (std::vector<std::string>{"c1 a1 b1 a1 b1 b1", "c2 - - b2 b2", "c3 a3 b3 a3 b3 b3"}));
}

TEST_F(ColumnTest, TimestampsAndDates) {
  Row r = row("SELECT '2026-01-31T09:15:00.1239+01:00' AS a, '2026-01-31T08:15:00Z' AS b, "
              "'2026-01-31 08:15:00.5Z' AS c, NULL AS archived_at, '2026-03-01' AS d, NULL AS e, 0 AS n, NULL AS m");
  // 09:15 at one hour ahead of UTC is 08:15 UTC, and the fraction .1239 is cut to .123, where
  // rounding would give .124.
  EXPECT_EQ(fmt_timestamp(*timestamp_column(r, "a")), "2026-01-31T08:15:00.123Z");
  EXPECT_EQ(fmt_timestamp(*timestamp_column(r, "b")), "2026-01-31T08:15:00.000Z");
  EXPECT_EQ(fmt_timestamp(*timestamp_column(r, "c")), "2026-01-31T08:15:00.500Z");
  EXPECT_EQ(optional_timestamp_column(r, "archived_at").value(), std::optional<Timestamp>());
  EXPECT_EQ(optional_date_column(r, "d").value(), std::optional<Date>(Date{2026, 3, 1}));
  EXPECT_EQ(optional_date_column(r, "e").value(), std::optional<Date>());
  EXPECT_EQ(size_column(r, "n").value(), 0u);
  EXPECT_EQ(optional_u16_column(r, "m").value(), std::optional<std::uint16_t>());
}

TEST_F(ColumnTest, RecordMetadataReadInOrderStoppingAtTheFirstFault) {
  ASSERT_TRUE(db_.exec(
      "CREATE TABLE thing (id TEXT, version INTEGER, created_at TEXT, updated_at TEXT, created_by TEXT, "
      "updated_by TEXT, archived_at TEXT)"));
  // A failed assertion in here leaves only the lambda, so the test itself would go on with the row
  // missing.
  auto insert = [&](std::string_view values) {
    ASSERT_TRUE(db_.exec("INSERT INTO thing VALUES (" + std::string(values) + ")"));
  };
  const std::string id = "'" + kId + "'";
  insert("'good', 2, '2026-01-31T08:15:00.000Z', '2026-02-01T08:15:00.000Z', " + id + ", " + id + ", NULL");
  insert("'archived', 1, '2026-01-31T08:15:00.000Z', '2026-01-31T08:15:00.000Z', " + id + ", " + id +
         ", '2026-03-01T00:00:00.000Z'");
  insert("'no_creator', 1, '2026-01-31T08:15:00.000Z', '2026-01-31T08:15:00.000Z', NULL, " + id + ", NULL");
  // Three faults in one row: version, created_at and created_by. Only the version error is
  // expected, which shows that it is read before the other two.
  insert("'negative', -1, 'x', '2026-01-31T08:15:00.000Z', NULL, " + id + ", NULL");
  insert("'bad_update', 1, '2026-01-31T08:15:00.000Z', '2026-01-31', " + id + ", " + id + ", NULL");
  insert("'bad_archive', 1, '2026-01-31T08:15:00.000Z', '2026-01-31T08:15:00.000Z', " + id + ", " + id + ", 'x'");

  // The column order of this SELECT sets the positions expected below, such as 4 for created_by.
  // The id values are plain words and the good row still reads, so the metadata reader does not
  // decode id.
  auto meta_of = [&](std::string_view which) {
    return record_meta_columns(row("SELECT id, version, created_at, updated_at, created_by, updated_by, archived_at "
                                   "FROM thing WHERE id = '" + std::string(which) + "'"));
  };
  auto good = meta_of("good");
  ASSERT_TRUE(good) << good.error().text();
  EXPECT_EQ(good->version, 2u);
  EXPECT_EQ(fmt_timestamp(good->updated_at), "2026-02-01T08:15:00.000Z");
  EXPECT_EQ(uuid_string(good->created_by), kId);
  EXPECT_EQ(good->archived_at, std::nullopt);
  EXPECT_EQ(fmt_timestamp(meta_of("archived")->archived_at.value()), "2026-03-01T00:00:00.000Z");
  EXPECT_EQ(failure(meta_of("no_creator")), "Invalid column type Null at index: 4, name: created_by");
  EXPECT_EQ(failure(meta_of("negative")),
            "Conversion error from type Text at index: 0, out of range integral type conversion attempted");
  EXPECT_EQ(failure(meta_of("bad_update")), "Conversion error from type Text at index: 3, premature end of input");
  EXPECT_EQ(failure(meta_of("bad_archive")), "Conversion error from type Text at index: 0, premature end of input");
}

struct Pair {
  std::string name;
  std::int64_t amount = 0;
};

// read_record fills the fields of p, so p is returned only once the whole record has been read.
// The number of fields listed is the 2 in the message for an empty list.
JsonResult<Pair> read_pair(JsonReader& in) {
  Pair p;
  auto read = in.read_record({"Pair"}, {json_field("name", p.name), json_field("amount", p.amount)});
  if (!read) return std::unexpected(read.error());
  return p;
}

TEST_F(ColumnTest, JsonDocuments) {
  // The good document has its keys in reverse and two line breaks after it, from char(10, 10);
  // neither may matter, whereas the x in trailing is an error. The record before that x is 23
  // characters long, hence column 24.
  Row r = row("SELECT '{\"amount\":5,\"name\":\"a\"}' || char(10, 10) AS good, '[]' AS empty, "
              "'{\"name\":\"a\",\"amount\":5}x' AS trailing, '{\"b\":1,\"a\":[true]}' AS free, 'nope' AS broken, "
              "NULL AS absent");
  auto good = json_document_column<Pair>(r, "good", read_pair);
  ASSERT_TRUE(good) << good.error().text();
  EXPECT_EQ(good->amount, 5);
  EXPECT_EQ(failure(json_document_column<Pair>(r, "empty", read_pair)),
            "Conversion error from type Text at index: 0, invalid length 0, expected struct Pair with 2 elements at "
            "line 1 column 2");
  EXPECT_EQ(failure(json_document_column<Pair>(r, "trailing", read_pair)),
            "Conversion error from type Text at index: 0, trailing characters at line 1 column 24");
  EXPECT_EQ(to_compact_text(*read_json_column(r, "free")), R"({"a":[true],"b":1})");
  // After the n only null could follow, so the reader stops at the o in column 2.
  EXPECT_EQ(failure(read_json_column(r, "broken")),
            "Conversion error from type Text at index: 0, expected ident at line 1 column 2");
  EXPECT_EQ(failure(read_json_column(r, "absent")), "Invalid column type Null at index: 5, name: absent");
}

TEST(ColumnText, InvalidValueAndOptionalKeys) {
  EXPECT_EQ(invalid_stored_value("kind", "Business").message(), "invalid stored value: kind=Business");
  auto key = [](int panel) { return panel == 0 ? "stossfaenger_vorne" : "motorhaube"; };
  EXPECT_EQ(optional_key_text(std::optional<int>(0), key), "stossfaenger_vorne");
  // With no value there is nothing to pass to the key function, and the result is an empty
  // optional, not an empty string.
  EXPECT_EQ(optional_key_text(std::optional<int>(), key), std::nullopt);
}

}  // namespace
}  // namespace korvanta::store
