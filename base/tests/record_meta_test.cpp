/*
 * Exercises metadata that shares one flat JSON object with the record's own fields. sample_meta
 * supplies fixed metadata, meta_text spells out the JSON members expected for it, and read_thing
 * reads a small record around them. The same reader is handed to from_json_text and
 * from_json_value, so both routes are held to one result. The tests then pin the key order on
 * writing, the round trip, and the exact error text for faulty input.
 */
#include "base/record_meta_json.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "base/identifier_json.hpp"
#include "base/timestamp_json.hpp"

namespace korvanta {
namespace {

const std::string kActor = "0190a0b0-c0d0-7abc-8def-0123456789ab";
// Differs from kActor in the last digit alone, so a mix-up of created_by and updated_by shows in
// the comparisons.
const std::string kOther = "0190a0b0-c0d0-7abc-8def-0123456789ac";

// The update fields are overwritten after creation so that they differ from the created ones;
// archived_at is left alone and has to come out as null. The dereferences rely on these fixed
// texts parsing.
RecordMeta sample_meta() {
  RecordMeta meta = new_record_meta(*parse_timestamp("2026-01-31T08:15:00.123Z"), *parse_identifier(kActor));
  meta.version = 3;
  meta.updated_at = *parse_timestamp("2026-02-01T10:00:00Z");
  meta.updated_by = *parse_identifier(kOther);
  return meta;
}

// A stored record with its metadata flattened into its object.
struct Thing {
  std::string id;
  std::optional<std::string> make;
  RecordMeta meta;
};

// The record's own fields are named in the list, while the metadata goes into thing.meta in the
// same pass. A missing id is an error, whereas a missing make leaves the optional empty.
JsonResult<Thing> read_thing(JsonReader& in) {
  Thing thing;
  auto read = read_record_with_meta(in, "Thing", {json_field("id", thing.id), json_field("make", thing.make)}, thing.meta);
  if (!read) return std::unexpected(read.error());
  return thing;
}

// Returns bare members without braces, so a test can join them to other keys. Both arguments go in
// as raw JSON: a string must bring its own quotes, as in meta_text("null", "\"3\"").
std::string meta_text(std::string_view archived = "null", std::string_view version = "3") {
  return fmt::format(
      R"("version":{},"created_at":"2026-01-31T08:15:00.123Z","updated_at":"2026-02-01T10:00:00.000Z","created_by":"{}","updated_by":"{}","archived_at":{})",
      version, kActor, kOther, archived);
}

TEST(RecordMeta, WrittenAfterTheRecordsKeysOrSortedInAValue) {
  OrderedJson record;
  record["id"] = "t1";
  record["make"] = "VW";
  write_record_meta(sample_meta(), record);
  EXPECT_EQ(to_compact_text(record), "{\"id\":\"t1\",\"make\":\"VW\"," + meta_text() + "}");

  // Json sorts its keys where OrderedJson keeps the order of insertion, so id lands between
  // created_by and updated_at here.
  Json value;
  value["id"] = "t1";
  write_record_meta(sample_meta(), value);
  EXPECT_EQ(to_compact_text(value),
            fmt::format(R"({{"archived_at":null,"created_at":"2026-01-31T08:15:00.123Z","created_by":"{}","id":"t1",)"
                        R"("updated_at":"2026-02-01T10:00:00.000Z","updated_by":"{}","version":3}})",
                        kActor, kOther));
  // Converting the ordered record to Json drops its order, so it must equal the sorted value once
  // make, which that value lacks, is added.
  EXPECT_EQ(Json(record), [&] {
    Json expected = value;
    expected["make"] = "VW";
    return expected;
  }());
}

TEST(RecordMeta, ReadsBackWhatWasWritten) {
  RecordMeta meta = sample_meta();
  meta.archived_at = *parse_timestamp("2026-03-01T00:00:00Z");
  OrderedJson record;
  record["id"] = "t1";
  // An explicit null has to be accepted for the optional field; FlatReading covers the key being
  // absent.
  record["make"] = nullptr;
  write_record_meta(meta, record);
  auto thing = from_json_text<Thing>(to_compact_text(record), read_thing);
  ASSERT_TRUE(thing) << thing.error().text();
  EXPECT_EQ(thing->meta, meta);
  auto from_value = from_json_value<Thing>(Json(record), read_thing);
  ASSERT_TRUE(from_value) << from_value.error().text();
  EXPECT_EQ(from_value->meta, meta);
}

TEST(RecordMeta, FlatReading) {
  struct Case {
    std::string text;
    const char* error;  // nullptr: reads
  };
  std::string full = "{\"id\":\"t1\"," + meta_text() + "}";
  std::string no_archive = "{\"id\":\"t1\"," + meta_text().substr(0, meta_text().find(",\"archived_at")) + "}";
  // Cuts away updated_by and archived_at together. The error still names updated_by, since an
  // absent archived_at is allowed.
  std::string no_updated_by = "{\"id\":\"t1\"," + meta_text().substr(0, meta_text().find(",\"updated_by")) + "}";
  // The texts are one line long, so the column of the closing brace equals the size: {"id":"t1"}
  // has 11 characters and gives column 11.
  auto end_column = [](const std::string& text) { return fmt::format(" at line 1 column {}", text.size()); };

  std::string negative = "{\"id\":\"t1\"," + meta_text("null", "-1") + "}";
  std::string textual = "{\"id\":\"t1\"," + meta_text("null", "\"3\"") + "}";
  // Both versions are 3, so it is the repeated key that is refused, not a conflict of values.
  std::string twice = "{\"id\":\"t1\",\"version\":3," + meta_text() + "}";
  std::string bad_time = "{\"id\":\"t1\"," + meta_text("\"31.01.2026\"") + "}";
  // Unknown keys before and after the known ones, with nested values, must be skipped without an
  // error.
  std::string extra = "{\"note\":[1],\"id\":\"t1\"," + meta_text() + ",\"x\":{}}";
  // Starting at created_at drops version as well as id, so the case shows which of two missing
  // fields is reported.
  std::string no_id = "{" + meta_text().substr(meta_text().find("\"created_at")) + "}";

  EXPECT_TRUE(from_json_text<Thing>(full, read_thing));
  EXPECT_TRUE(from_json_text<Thing>(extra, read_thing));
  auto absent = from_json_text<Thing>(no_archive, read_thing);
  ASSERT_TRUE(absent) << absent.error().text();
  EXPECT_EQ(absent->meta.archived_at, std::nullopt);
  EXPECT_EQ(absent->make, std::nullopt);

  const Case cases[] = {
      {no_updated_by, "missing field `updated_by`"},
      {negative, "invalid value: integer `-1`, expected u64"},
      {textual, "invalid type: string \"3\", expected u64"},
      {twice, "duplicate field `version`"},
      {bad_time, "premature end of input"},
      {no_id, "missing field `id`"},  // the record's own fields first, then its metadata
      {"{\"id\":\"t1\"}", "missing field `version`"},
  };
  for (const auto& c : cases) {
    auto thing = from_json_text<Thing>(c.text, read_thing);
    ASSERT_FALSE(thing) << c.text;
    // Metadata faults are found after the object has been read: their place is its end.
    EXPECT_EQ(thing.error().text(), c.error + end_column(c.text)) << c.text;
  }
  // A value of the wrong type at the top is reported at column 0, before anything inside it is
  // read.
  EXPECT_EQ(from_json_text<Thing>("[\"t1\"]", read_thing).error().text(),
            "invalid type: sequence, expected struct Thing at line 1 column 0");
  // A fault in the record's own field is placed at the value: the 5 is the seventh character,
  // while the object ends at the eighth.
  EXPECT_EQ(from_json_text<Thing>("{\"id\":5}", read_thing).error().text(),
            "invalid type: integer `5`, expected a string at line 1 column 7");
}

TEST(RecordMeta, FlatEntriesInOrder) {
  JsonEntries entries{{"created_at", "2026-01-31T08:15:00Z"}, {"foo", 1}};
  // Entries passed directly carry no text position, so the error has none. The missing version is
  // reported although created_at comes first, and the unknown foo is passed over.
  EXPECT_EQ(parse_record_meta_flat(entries).error(), JsonError{"missing field `version`"});
  // A whole number written as floating point is still refused for the version.
  entries.emplace_back("version", 1.0);
  EXPECT_EQ(parse_record_meta_flat(entries).error(), JsonError{"invalid type: floating point `1.0`, expected u64"});
}

}  // namespace
}  // namespace korvanta
