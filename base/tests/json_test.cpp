/*
 * Pins the JSON layer in both directions: the parser with its refusals and their places, the
 * writers with their exact bytes, and JsonReader, which fills typed values from a text or from a
 * Json value in memory. Refusals of a text carry line and column, those of a value carry none. The
 * writers come in two kinds, one that goes through a value and one that appends straight to a
 * string, and both must give the same bytes. One large test near the end runs a set of readers
 * over a set of values and compares the two sources of JsonReader with each other.
 */
#include "base/json.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

#include <fmt/format.h>

#include "base/date_json.hpp"
#include "base/identifier_json.hpp"
#include "base/json_valid_string.hpp"
#include "base/timestamp_json.hpp"

namespace korvanta {
namespace {

// Turns an outcome into one comparable text. A text that was read by mistake shows up as "<read:
// ...>", which matches no expected error and tells what was made of it.
std::string parse_error(std::string_view text) {
  auto value = parse_json(text);
  if (value) return "<read: " + to_compact_text(*value) + ">";
  EXPECT_EQ(value.error().kind(), ErrorKind::Serialization);
  // Null if the error is of another kind, which the return below covers with a text of its own.
  const auto* serialization = value.error().get_if<CoreError::Serialization>();
  return serialization ? serialization->text : "<other error>";
}

TEST(ParseJson, SyntaxErrorsNameTheFaultAndItsPlace) {
  struct Case {
    std::string text;
    const char* error;
  };
  // A column counts bytes from 1 and names the last byte looked at, so an empty text fails at
  // column 0. A repeated key is reported just before its colon, after any blanks. Nesting is
  // refused at the 128th open bracket: in the last case the inner list has closed again and no
  // longer counts, so one outer bracket plus 127 make 128.
  const Case cases[] = {
      {"", "EOF while parsing a value at line 1 column 0"},
      {"   ", "EOF while parsing a value at line 1 column 3"},
      {"{\"a\":1,}", "trailing comma at line 1 column 8"},
      {"[1,2,]", "trailing comma at line 1 column 6"},
      {"[1 2]", "expected `,` or `]` at line 1 column 4"},
      {"{\"a\":1 \"b\":2}", "expected `,` or `}` at line 1 column 8"},
      {"{\"a\" 1}", "expected `:` at line 1 column 6"},
      {"{1:2}", "key must be a string at line 1 column 2"},
      {"{\"a\":1", "EOF while parsing an object at line 1 column 6"},
      {"[1", "EOF while parsing a list at line 1 column 2"},
      {"nul", "EOF while parsing a value at line 1 column 3"},
      {"nulx", "expected ident at line 1 column 4"},
      {"x", "expected value at line 1 column 1"},
      {"01", "invalid number at line 1 column 2"},
      {"-", "EOF while parsing a value at line 1 column 1"},
      {"-a", "invalid number at line 1 column 2"},
      {"1.", "EOF while parsing a value at line 1 column 2"},
      {"1.e3", "invalid number at line 1 column 3"},
      {"1e", "EOF while parsing a value at line 1 column 2"},
      {"1e+x", "invalid number at line 1 column 4"},
      {"1e400", "number out of range at line 1 column 5"},
      {"\"abc", "EOF while parsing a string at line 1 column 4"},
      {"\"a\\x\"", "invalid escape at line 1 column 4"},
      {"\"\\u12\"", "EOF while parsing a string at line 1 column 6"},
      {"\"\\u12g4\"", "invalid escape at line 1 column 7"},
      {"\"\\ud800\"", "unexpected end of hex escape at line 1 column 8"},
      {"\"\\udc00\"", "lone leading surrogate in hex escape at line 1 column 7"},
      {"\"\\ud800\\u0041\"", "lone leading surrogate in hex escape at line 1 column 13"},
      {"\"a\x01\"", "control character (\\u0000-\\u001F) found while parsing a string at line 1 column 3"},
      {"\"\xff\"", "invalid unicode code point at line 1 column 3"},
      {"\"\xc3\"", "invalid unicode code point at line 1 column 3"},
      {"[1] x", "trailing characters at line 1 column 5"},
      {"{\"a\":1,\"a\":2}", "duplicate field `a` at line 1 column 10"},
      {"{\"a\":{\"b\":1,\"b\" :2}}", "duplicate field `b` at line 1 column 16"},
      {"{\n  \"a\": x\n}", "expected value at line 2 column 8"},
      {std::string(128, '['), "recursion limit exceeded at line 1 column 128"},
      {"[\"a\",\n\"b\",\n" + std::string(127, '['), "recursion limit exceeded at line 3 column 127"},
      {"[\n1,\n[\n2\n]\n,\n" + std::string(127, '[') + "\n", "recursion limit exceeded at line 7 column 127"},
  };
  for (const auto& c : cases) EXPECT_EQ(parse_error(c.text), c.error) << c.text;
}

TEST(ParseJson, ReadsValuesExactly) {
  struct Case {
    std::string text;
    const char* compact;
  };
  // An integer beyond 64 bits turns into a double, as does "-0", because an integer would lose its
  // sign. A number too small for a double becomes 0.0, whereas one too large is refused. The 127
  // nested lists are the deepest that is still read; for them nullptr means that reading alone is
  // checked.
  const Case cases[] = {
      {" { \"b\" : [true, false, null], \"a\" : \"x\" } \n", R"({"a":"x","b":[true,false,null]})"},
      {"18446744073709551615", "18446744073709551615"},
      {"18446744073709551616", "1.8446744073709552e19"},
      {"-9223372036854775808", "-9223372036854775808"},
      {"-9223372036854775809", "-9.223372036854776e18"},
      {"-0", "-0.0"},
      {"1e-400", "0.0"},
      {R"("\u00fc\ud83d\ude00\/\b")", "\"\xc3\xbc\xf0\x9f\x98\x80/\\b\""},
      {std::string(127, '[') + std::string(127, ']'), nullptr},
  };
  for (const auto& c : cases) {
    auto value = parse_json(c.text);
    ASSERT_TRUE(value) << c.text << ": " << value.error().message();
    if (c.compact) {
      EXPECT_EQ(to_compact_text(*value), c.compact) << c.text;
    }
  }
  EXPECT_TRUE(parse_json("18446744073709551615")->is_number_unsigned());
  EXPECT_TRUE(parse_json("-1")->is_number_integer());
  auto negative_zero = parse_json("-0");
  ASSERT_TRUE(negative_zero->is_number_float());
  // Zero and minus zero compare equal, so the sign has to be asked for directly.
  EXPECT_TRUE(std::signbit(negative_zero->get<double>()));
}

// The string reader looks at eight bytes at once: what ends a string, and what it must refuse,
// is found at every place within and across those words, and a byte beyond ASCII before the end
// is always checked.
TEST(ParseJson, StringsEndAndFailAtEveryPlaceOfTheirBytes) {
  // Twenty lengths cover an empty lead, two whole words of eight bytes and the beginning of a
  // third, so the byte under test falls on each place in a word.
  for (std::size_t run = 0; run < 20; ++run) {
    const std::string lead(run, 'a');
    SCOPED_TRACE(run);
    auto read = parse_json("\"" + lead + "\"");
    ASSERT_TRUE(read);
    EXPECT_EQ(read->get<std::string>(), lead);
    read = parse_json("\"" + lead + "\\n" + lead + "\"");
    ASSERT_TRUE(read);
    EXPECT_EQ(read->get<std::string>(), lead + "\n" + lead);
    read = parse_json("\"" + lead + "\xc3\xbc\"");
    ASSERT_TRUE(read);
    EXPECT_EQ(read->get<std::string>(), lead + "\xc3\xbc");
    // The opening quote is column 1 and the letters follow, so the byte after them is column run +
    // 2.
    const std::string place = fmt::format(" at line 1 column {}", run + 2);
    EXPECT_EQ(parse_error("\"" + lead + "\x1f" + lead + "\""),
              "control character (\\u0000-\\u001F) found while parsing a string" + place);
    // Bytes that are not UTF-8 are reported at the closing quote, not where they stand. The
    // letters after the quote show that the end of the string is meant and not the end of the
    // text.
    EXPECT_EQ(parse_error("\"" + lead + "\xff\"" + lead), fmt::format("invalid unicode code point at line 1 column {}", run + 3));
    // 0x7f is plain ASCII and allowed in a string; the fault is the 0x80, a continuation byte with
    // nothing before it. The two bytes put the closing quote at run + 4.
    EXPECT_EQ(parse_error("\"" + lead + "\x7f\x80\""), fmt::format("invalid unicode code point at line 1 column {}", run + 4));
  }
}

TEST(CompactText, EscapesOnlyWhatJsonRequires) {
  Json value = std::string("q\" b\\ \b\f\n\r\t \x01\x1f \x7f / \xc3\xbc\xc3\x9f");
  EXPECT_EQ(to_compact_text(value), "\"q\\\" b\\\\ \\b\\f\\n\\r\\t \\u0001\\u001f \x7f / \xc3\xbc\xc3\x9f\"");
}

// The long lists write their values straight into the text; the bytes must be those of the value.
TEST(DirectText, SameBytesAsTheValue) {
  struct Case {
    std::string direct;
    std::string value;
    std::string expected;
  };
  // Starts from a text that is not empty and cuts that one character off again, so a writer that
  // replaced the text instead of appending would fail.
  const auto direct = [](const auto& v) {
    std::string out = "x";  // appended to what is there
    append_json(out, v);
    return out.substr(1);
  };
  // The other way to the same text: first a JSON value, then its compact form.
  const auto value = [](const auto& v) { return to_compact_text(OrderedJson(v)); };
  const Identifier id = *parse_identifier("0190A0B0-C0D0-7ABC-8DEF-0123456789AB");
  // One millisecond before 1970 is the last one of 1969, so rounding towards zero would show. A
  // year is padded to four characters with the sign counted, hence "-005". The literal with 0xFF
  // is split in two because a following c would be read as part of the hex escape.
  const Case cases[] = {
      {direct(id), value(id), R"("0190a0b0-c0d0-7abc-8def-0123456789ab")"},
      {direct(Timestamp::from_millis(1769847300123)), value(Timestamp::from_millis(1769847300123)),
       R"("2026-01-31T08:15:00.123Z")"},
      {direct(Timestamp::from_millis(-1)), value(Timestamp::from_millis(-1)), R"("1969-12-31T23:59:59.999Z")"},
      {direct(Date{2026, 3, 1}), value(Date{2026, 3, 1}), R"("2026-03-01")"},
      {direct(Date{0, 1, 1}), value(Date{0, 1, 1}), R"("0000-01-01")"},
      // Years no reader gives keep their sign and every digit.
      {direct(Date{-5, 1, 2}), value(Date{-5, 1, 2}), R"("-005-01-02")"},
      {direct(Date{12345, 6, 7}), value(Date{12345, 6, 7}), R"("12345-06-07")"},
      {direct(std::string("Hagelschaden")), value(std::string("Hagelschaden")), R"("Hagelschaden")"},
      {direct(std::string()), value(std::string()), R"("")"},
      // A plain beginning, then what needs care: the beginning is kept as it was.
      {direct(std::string("VW \xc2\xb7 Golf")), value(std::string("VW \xc2\xb7 Golf")), "\"VW \xc2\xb7 Golf\""},
      {direct(std::string("Dach \"hinten\"\n")), value(std::string("Dach \"hinten\"\n")), R"("Dach \"hinten\"\n")"},
      {direct(std::string("ab\xff" "c")), value(std::string("ab\xff" "c")), "\"ab\xef\xbf\xbd" "c\""},
  };
  // Both forms are held against the written-out text and not against each other, so a mistake they
  // share is still found.
  for (const auto& c : cases) {
    EXPECT_EQ(c.direct, c.expected);
    EXPECT_EQ(c.value, c.expected);
  }
}

// The writer looks at a text eight bytes at a time: a character that needs its escape is found at
// every place of a word and of the bytes after the last whole one, after ASCII and after UTF-8.
TEST(CompactText, EscapesFoundAtEveryPlaceOfTheText) {
  // The blank, DEL, the umlaut and the euro sign need no escape. They are here to show that the
  // search for escapes does not stop on bytes that merely lie near the ones it looks for.
  const std::string_view characters[] = {"\"", "\\", "\n", "\x01", "\x1f", " ", "\x7f", "\xc3\xbc", "\xe2\x82\xac"};
  // The two-byte letter in front shifts the following bytes against the words and puts a byte
  // beyond ASCII before the escape.
  for (const std::string_view before : {"", "\xc3\xa4"}) {
    for (const std::string_view character : characters) {
      // Seventeen letters are two words and one byte. The character goes into each gap, from
      // before the first letter to after the last.
      for (std::size_t at = 0; at <= 17; ++at) {
        std::string text = std::string(before) + std::string(17, 'a');
        text.insert(before.size() + at, character);
        // nlohmann's own writer, with no part in ours.
        const std::string expected = Json(text).dump();
        // Both writers run on the same text, which is valid UTF-8 in each case. That is also
        // needed for the expected text, since dump throws on invalid bytes by default.
        std::string checked;
        append_json_string(checked, text);
        std::string valid;
        append_valid_json_string(valid, text);
        EXPECT_EQ(checked, expected) << text;
        EXPECT_EQ(valid, expected) << text;
      }
    }
  }
}

TEST(CompactText, InvalidUtf8IsReplacedNotThrown) {
  // A key needs the same care as a string. The two bytes 0xE2 0x82 are the start of a three-byte
  // character that is cut off, and they give one replacement character, not two.
  Json value = {{"k\xff", std::string("a\xff" "b\xe2\x82" "c")}};
  EXPECT_EQ(to_compact_text(value), "{\"k\xef\xbf\xbd\":\"a\xef\xbf\xbd" "b\xef\xbf\xbd" "c\"}");
  // What is written always reads back.
  EXPECT_TRUE(parse_json(to_compact_text(value)));
}

TEST(CompactText, SortedValueAndDeclaredOrder) {
  OrderedJson record;
  record["id"] = "x";
  record["b"] = 2;
  record["a"] = OrderedJson::array({1, nullptr});
  record["nested"] = OrderedJson{{"z", 1}, {"y", 2}};
  // OrderedJson writes members in the order they were set, on the inner level too. Copying the
  // record into a Json value sorts them by key, and the second text shows that order.
  EXPECT_EQ(to_compact_text(record), R"({"id":"x","b":2,"a":[1,null],"nested":{"z":1,"y":2}})");
  Json value = record;
  EXPECT_EQ(to_compact_text(value), R"({"a":[1,null],"b":2,"id":"x","nested":{"y":2,"z":1}})");
  // Byte order, not letter order: capitals and digits before small letters, "ä" (0xC3) last.
  Json keys = {{"b", 1}, {"B", 2}, {"1", 3}, {"\xc3\xa4", 4}, {"ab", 5}, {"a", 6}};
  EXPECT_EQ(to_compact_text(keys), "{\"1\":3,\"B\":2,\"a\":6,\"ab\":5,\"b\":1,\"\xc3\xa4\":4}");
}

TEST(PrettyText, TwoBlanksPerLevelEmptyContainersKeptAndNoFinalLineBreak) {
  OrderedJson value = OrderedJson::object();
  value["name"] = "Müller \"GmbH\"";
  value["none"] = nullptr;
  value["list"] = OrderedJson::array({1, OrderedJson::object({{"k", true}})});
  value["empty_object"] = OrderedJson::object();
  value["empty_list"] = OrderedJson::array();
  // An empty object or list stays on one line as a pair of brackets. Member order is the order of
  // assignment, which is why the value is an OrderedJson.
  EXPECT_EQ(to_pretty_text(value),
            "{\n"
            "  \"name\": \"M\u00fcller \\\"GmbH\\\"\",\n"
            "  \"none\": null,\n"
            "  \"list\": [\n"
            "    1,\n"
            "    {\n"
            "      \"k\": true\n"
            "    }\n"
            "  ],\n"
            "  \"empty_object\": {},\n"
            "  \"empty_list\": []\n"
            "}");
  EXPECT_EQ(to_pretty_text(OrderedJson::object()), "{}");
}

TEST(CompactText, FloatingPointNumbersInShortestForm) {
  struct Case {
    double value;
    const char* text;
  };
  // Plain notation reaches from 0.00001 up to below 1e16; outside that range an exponent is used.
  // A whole number keeps its ".0", so it reads back as floating point. JSON has no form for NaN or
  // infinity, so both are written as null.
  const Case cases[] = {
      {1.0, "1.0"},         {0.1, "0.1"},       {123.456, "123.456"},        {-2.5, "-2.5"},
      {1e15, "1000000000000000.0"},             {1e16, "1e16"},              {1e20, "1e20"},
      {1.5e300, "1.5e300"}, {0.0001, "0.0001"}, {0.00001, "0.00001"},        {0.000001, "1e-6"},
      {1.5e-7, "1.5e-7"},   {0.0, "0.0"},       {-0.0, "-0.0"},              {18446744073709551616.0, "1.8446744073709552e19"},
      {std::numeric_limits<double>::quiet_NaN(), "null"},                    {std::numeric_limits<double>::infinity(), "null"},
  };
  for (const auto& c : cases) EXPECT_EQ(json_number_text(c.value), c.text) << c.value;
}

// A record shaped like the stored ones: required, optional and defaulted members.
struct Sample {
  std::string name;
  // The width shows in the refusals: "expected u32" and the edge at 4294967296 come from this
  // type.
  std::uint32_t count = 0;
  std::optional<std::string> note;
  bool flag = false;
};

JsonResult<Sample> read_sample(JsonReader& in) {
  Sample s;
  // Binds each name to a member of s and fills it while reading. The order of the fields is also
  // the order of the elements in the array form, so moving one changes which arrays are accepted
  // and what they mean. s may be half filled after a refusal and is then not returned.
  auto read = in.read_record({"Sample"}, {json_field("name", s.name), json_field("count", s.count),
                                          json_field("note", s.note), json_defaulted_field("flag", s.flag)});
  if (!read) return std::unexpected(read.error());
  return s;
}

std::string text_error(std::string_view text) {
  auto sample = from_json_text<Sample>(text, read_sample);
  // text() is the message together with its place, unlike the bare message member.
  return sample ? "<read>" : sample.error().text();
}

TEST(JsonRecordReader, RefusalsFromTextCarryThePlaceWhereReadingStopped) {
  struct Case {
    const char* text;
    const char* error;
  };
  // A missing member is noticed at the closing brace, a wrong scalar at its last character. A list
  // or an object in the wrong spot is refused before its bracket is taken, so the column is that
  // of the colon. "1e2" counts as floating point and is quoted as 100.0. An unknown member is
  // skipped but still has to be valid JSON, as the broken list under "extra" shows.
  const Case cases[] = {
      {R"({"count":1})", "missing field `name` at line 1 column 11"},
      {R"({"name":"a"})", "missing field `count` at line 1 column 12"},
      {R"({"name":"a","name":"b","count":1})", "duplicate field `name` at line 1 column 18"},
      {R"({"name":"a","name" : "b","count":1})", "duplicate field `name` at line 1 column 19"},
      {R"({"name":1})", "invalid type: integer `1`, expected a string at line 1 column 9"},
      {R"({"name":"a","count":-1})", "invalid value: integer `-1`, expected u32 at line 1 column 22"},
      {R"({"name":"a","count":4294967296})", "invalid value: integer `4294967296`, expected u32 at line 1 column 30"},
      {R"({"name":"a","count":1.5})", "invalid type: floating point `1.5`, expected u32 at line 1 column 23"},
      {R"({"name":"a","count":1e2})", "invalid type: floating point `100.0`, expected u32 at line 1 column 23"},
      {R"({"name":"a","count":"7"})", "invalid type: string \"7\", expected u32 at line 1 column 23"},
      {R"({"name":"a","count":null})", "invalid type: null, expected u32 at line 1 column 24"},
      {R"({"name":"a","count":[1]})", "invalid type: sequence, expected u32 at line 1 column 20"},
      {R"({"name":"a","count":{}})", "invalid type: map, expected u32 at line 1 column 20"},
      {R"({"name":"a","count":1,"note":false})", "invalid type: boolean `false`, expected a string at line 1 column 34"},
      {R"({"name":"a","count":1,"flag":"yes"})", "invalid type: string \"yes\", expected a boolean at line 1 column 34"},
      {R"(["a",1])", "invalid length 2, expected struct Sample with 4 elements at line 1 column 7"},
      {R"(["a"])", "invalid length 1, expected struct Sample with 4 elements at line 1 column 5"},
      {R"([])", "invalid length 0, expected struct Sample with 4 elements at line 1 column 2"},
      {R"(["a",1,null,true,5])", "trailing characters at line 1 column 18"},
      {R"(["a",1,null,true,])", "trailing comma at line 1 column 18"},
      {R"("x")", "invalid type: string \"x\", expected struct Sample at line 1 column 3"},
      {R"(null)", "invalid type: null, expected struct Sample at line 1 column 4"},
      {R"({"name":"a","count":1} x)", "trailing characters at line 1 column 24"},
      {R"({"name":"a","count":1,"extra":[1,}})", "expected value at line 1 column 34"},
      {"{\"name\":\"a\",\n\"count\":1,\n\"x\":1,\n}", "trailing comma at line 4 column 1"},
  };
  for (const auto& c : cases) EXPECT_EQ(text_error(c.text), c.error) << c.text;
}

TEST(JsonRecordReader, ReadsBothFormsAndSkipsUnknownMembers) {
  // The unknown member comes first and holds nested values, so skipping must end exactly behind
  // it. The known ones follow in another order than the fields.
  auto full = from_json_text<Sample>(R"({"extra":{"deep":[1,{"x":null}]},"note":"n","count":7,"name":"a","flag":true})",
                                     read_sample);
  ASSERT_TRUE(full) << full.error().text();
  EXPECT_EQ(full->name, "a");
  EXPECT_EQ(full->count, 7u);
  EXPECT_EQ(full->note, "n");
  EXPECT_TRUE(full->flag);

  // An optional member given as null reads like a missing one, and a defaulted member left out
  // keeps the value the struct starts with.
  auto absent = from_json_text<Sample>(R"({"name":"a","count":1,"note":null})", read_sample);
  ASSERT_TRUE(absent);
  EXPECT_EQ(absent->note, std::nullopt);
  EXPECT_FALSE(absent->flag);

  // The array form: optional members must be given (as null), a defaulted one may be left out.
  auto array = from_json_text<Sample>(R"(["a",1,null])", read_sample);
  ASSERT_TRUE(array) << array.error().text();
  EXPECT_EQ(array->name, "a");
  EXPECT_EQ(array->note, std::nullopt);
}

TEST(JsonRecordReader, ArrayFormCanBeRefused) {
  std::string name;
  auto read = [&](JsonReader& in) {
    return in.read_record({.name = "Named", .array_form = false}, {json_field("name", name)});
  };
  // Column 0 because the refusal comes before the opening bracket is consumed.
  EXPECT_EQ(from_json_text<void>("[\"a\"]", read).error().text(),
            "invalid type: sequence, expected struct Named at line 1 column 0");
  EXPECT_TRUE(from_json_text<void>("{\"name\":\"a\"}", read));
}

TEST(JsonRecordReader, UnknownMembersCanBeRefused) {
  std::string host;
  std::optional<std::uint16_t> port;
  auto read = [&](JsonReader& in) {
    return in.read_record({.name = "Smtp", .deny_unknown = true}, {json_field("host", host), json_field("port", port)});
  };
  // The place follows the rule for repeated keys: just before the colon, here the blank at column
  // 20. The message lists the names that would be allowed.
  EXPECT_EQ(from_json_text<void>("{\"host\":\"h\", \"hots\" : 1}", read).error().text(),
            "unknown field `hots`, expected `host` or `port` at line 1 column 20");
  // host is missing here as well, but the unknown member is reported. Comparing with a JsonError
  // made from the message alone shows that no place is attached.
  EXPECT_EQ(from_json_value<void>(Json{{"x", 1}}, read).error(), JsonError{"unknown field `x`, expected `host` or `port`"});
}

TEST(JsonRecordReader, FlattenedPartsTakeTheirMembersFromWhatWasLeft) {
  // A record {id, <data part: make, model>} as stored: the part's members beside the record's own.
  struct Data {
    std::string make;
    std::optional<std::string> model;
  };
  using Read = std::pair<std::string, Data>;
  auto read = [](JsonReader& in) -> JsonResult<Read> {
    std::string id;
    Data data;
    // The function receives the members that the record's own fields did not claim, here also the
    // unknown "x", which it passes over. It writes to data by reference, so data has to exist
    // before the record is read and is complete only after read_record returns.
    JsonRecord shape{"Vehicle", [&](JsonEntries& rest) {
                       return read_flat_fields(rest, {json_field("make", data.make), json_field("model", data.model)});
                     }};
    auto done = in.read_record(shape, {json_field("id", id)});
    if (!done) return std::unexpected(done.error());
    return std::pair{id, data};
  };
  auto ok = from_json_text<Read>(R"({"model":"Golf","id":"v1","x":1,"make":"VW"})", read);
  ASSERT_TRUE(ok) << ok.error().text();
  EXPECT_EQ(ok->second.make, "VW");
  EXPECT_EQ(ok->second.model, "Golf");
  EXPECT_EQ(from_json_text<Read>(R"({"id":"v1","model":null})", read).error().text(),
            "missing field `make` at line 1 column 24");
  // Members of the part are judged once the whole record has been read, so a repeated or wrong one
  // is placed at the closing brace. The 7 in the next check stands at column 9 but is reported at
  // column 20.
  EXPECT_EQ(from_json_text<Read>(R"({"make":"a","id":"v1","make":"a"})", read).error().text(),
            "duplicate field `make` at line 1 column 33");
  EXPECT_EQ(from_json_text<Read>(R"({"make":7,"id":"v1"})", read).error().text(),
            "invalid type: integer `7`, expected a string at line 1 column 20");
}

TEST(JsonRecordReader, RefusalsFromAValueCarryNoPlace) {
  struct Case {
    Json value;
    const char* error;
  };
  // An array with too many elements is refused with its full length, 5 or 6. The same array as a
  // text stops at the first surplus element with "trailing characters".
  const Case cases[] = {
      {Json{{"count", 1}}, "missing field `name`"},
      {Json{{"name", "a"}, {"count", -1}}, "invalid value: integer `-1`, expected u32"},
      {Json{{"name", "a"}, {"count", 2.0}}, "invalid type: floating point `2.0`, expected u32"},
      {Json{{"name", nullptr}, {"count", 1}}, "invalid type: null, expected a string"},
      {Json::array({"a", 1}), "invalid length 2, expected struct Sample with 4 elements"},
      {Json::array({"a", 1, nullptr, true, 5}), "invalid length 5, expected fewer elements in array"},
      {Json::array({"a", 1, nullptr, true, 5, 6}), "invalid length 6, expected fewer elements in array"},
      {Json(true), "invalid type: boolean `true`, expected struct Sample"},
  };
  for (const auto& c : cases) {
    auto sample = from_json_value<Sample>(c.value, read_sample);
    ASSERT_FALSE(sample) << c.value.dump();
    // Compares the whole error and not just its message, so a place that crept in would fail the
    // test.
    EXPECT_EQ(sample.error(), JsonError{c.error}) << c.value.dump();
  }
}

TEST(JsonReader, IntegersNeverBecomeDoubles) {
  // A double holds whole numbers exactly only up to 2 to the 53rd, so both limits would come out
  // changed if they passed through one.
  EXPECT_EQ(from_json_text<std::uint64_t>("18446744073709551615"), std::numeric_limits<std::uint64_t>::max());
  EXPECT_EQ(from_json_text<std::int64_t>("-9223372036854775808"), std::numeric_limits<std::int64_t>::min());
  // One above the largest unsigned value has already become a double, so the type is at fault.
  // 9223372036854775808 in the next check is still an integer, just too large for i64, so there
  // the value is at fault.
  EXPECT_EQ(from_json_text<std::uint64_t>("18446744073709551616").error().text(),
            "invalid type: floating point `1.8446744073709552e19`, expected u64 at line 1 column 20");
  EXPECT_EQ(from_json_text<std::int64_t>("9223372036854775808").error().text(),
            "invalid value: integer `9223372036854775808`, expected i64 at line 1 column 19");
  EXPECT_EQ(from_json_text<std::uint16_t>("65536").error().text(),
            "invalid value: integer `65536`, expected u16 at line 1 column 5");
  EXPECT_EQ(from_json_text<std::int32_t>("-2147483649").error().text(),
            "invalid value: integer `-2147483649`, expected i32 at line 1 column 11");
  EXPECT_EQ(from_json_text<std::uint64_t>("-0").error().text(),
            "invalid type: floating point `-0.0`, expected u64 at line 1 column 2");
  EXPECT_EQ(from_json_text<std::uint64_t>(" 5 ").value(), 5u);
  // Stored as unsigned but read as signed: the range decides, not the way the value is held.
  EXPECT_EQ(from_json_value<std::int64_t>(Json(std::uint64_t{5})).value(), 5);
  EXPECT_EQ(from_json_value<std::uint8_t>(Json(300)).error(), JsonError{"invalid value: integer `300`, expected u8"});
}

TEST(JsonReader, FoundTextsDescribeStringsAsDebugTexts) {
  EXPECT_EQ(json_found::string("a\"b\\c\nd\te\r\x01"), "string \"a\\\"b\\\\c\\nd\\te\\r\\u{1}\"");
  EXPECT_EQ(json_found::string("M\xc3\xbcller \xe2\x82\xac"), "string \"M\xc3\xbcller \xe2\x82\xac\"");
  // The length is given because a plain literal would end at the zero byte and yield an empty
  // string.
  EXPECT_EQ(json_found::string(std::string("\0", 1)), "string \"\\0\"");
  EXPECT_EQ(from_json_text<bool>("\"ja\"").error().text(), "invalid type: string \"ja\", expected a boolean at line 1 column 4");
}

TEST(JsonReader, UnitVariants) {
  const std::array<std::string_view, 2> two{"invoice", "cancellation"};
  // The reader answers with the index of the name in the list. A name may stand as a string or as
  // the key of an object with one member whose value is null.
  auto from_text = [&](std::string_view text) -> std::string {
    auto index = from_json_text<std::size_t>(text, [&](JsonReader& in) { return in.read_unit_variant(two); });
    return index ? std::to_string(*index) : index.error().text();
  };
  EXPECT_EQ(from_text("\"invoice\""), "0");
  EXPECT_EQ(from_text(" {\"cancellation\" : null } "), "1");
  EXPECT_EQ(from_text("\"Invoice\""), "unknown variant `Invoice`, expected `invoice` or `cancellation` at line 1 column 9");
  EXPECT_EQ(from_text("{\"x\":null}"), "unknown variant `x`, expected `invoice` or `cancellation` at line 1 column 4");
  EXPECT_EQ(from_text("{\"cancellation\":1}"), "invalid type: integer `1`, expected unit at line 1 column 17");
  // A second member is refused where a closing brace was due; the place is the last character of
  // the null before it.
  EXPECT_EQ(from_text("{\"cancellation\":null,\"x\":1}"), "expected value at line 1 column 20");
  EXPECT_EQ(from_text("5"), "expected value at line 1 column 1");
  EXPECT_EQ(from_text("{}"), "expected value at line 1 column 2");

  // From a value the accepted forms are the same but some refusals differ. An object's size is
  // known at once, so zero or two members are refused as such, where the text reader says
  // "expected value".
  auto from_value = [&](const Json& value) -> std::string {
    auto index = from_json_value<std::size_t>(value, [&](JsonReader& in) { return in.read_unit_variant(two); });
    return index ? std::to_string(*index) : index.error().text();
  };
  EXPECT_EQ(from_value("cancellation"), "1");
  EXPECT_EQ(from_value(Json{{"invoice", nullptr}}), "0");
  EXPECT_EQ(from_value("x"), "unknown variant `x`, expected `invoice` or `cancellation`");
  EXPECT_EQ(from_value(Json::object()), "invalid value: map, expected map with a single key");
  EXPECT_EQ(from_value(Json{{"invoice", nullptr}, {"cancellation", nullptr}}), "invalid value: map, expected map with a single key");
  EXPECT_EQ(from_value(Json{{"invoice", 1}}), "invalid type: integer `1`, expected unit");
  EXPECT_EQ(from_value(Json(5)), "invalid type: integer `5`, expected string or map");

  const std::array<std::string_view, 3> three{"reminder", "first", "second"};
  // From three names on the message says "one of" and separates them with commas; two names are
  // joined with "or".
  auto many = from_json_value<std::size_t>(Json("third"), [&](JsonReader& in) { return in.read_unit_variant(three); });
  EXPECT_EQ(many.error().text(), "unknown variant `third`, expected one of `reminder`, `first`, `second`");
}

TEST(JsonReader, SequencesAndMaps) {
  auto list = from_json_text<std::vector<std::optional<std::int64_t>>>("[1, null, -3]");
  ASSERT_TRUE(list);
  // A null element becomes an empty optional and keeps its place in the list.
  EXPECT_EQ(*list, (std::vector<std::optional<std::int64_t>>{1, std::nullopt, -3}));
  EXPECT_EQ(from_json_text<std::vector<std::string>>("null").error().text(),
            "invalid type: null, expected a sequence at line 1 column 4");
  EXPECT_EQ(from_json_text<std::vector<std::string>>("[\"a\", 2]").error().text(),
            "invalid type: integer `2`, expected a string at line 1 column 7");

  // A vector of pairs keeps the order of arrival, which a sorted map would hide.
  std::vector<std::pair<std::string, std::int64_t>> entries;
  auto read_map = [&](JsonReader& in) {
    // The callback gets the key and a reader standing at the value, and has to read that value. An
    // error it returns ends the map and is passed on.
    return in.read_map("a map", [&](std::string_view key, JsonReader& value) -> JsonResult<void> {
      auto n = value.read_integer<std::int64_t>();
      if (!n) return std::unexpected(n.error());
      entries.emplace_back(key, *n);
      return {};
    });
  };
  ASSERT_TRUE(from_json_text<void>("{\"b\":1,\"a\":2}", read_map));
  // The list is not emptied between reads, and the reads below would add to it, so this check has
  // to come before them.
  EXPECT_EQ(entries, (std::vector<std::pair<std::string, std::int64_t>>{{"b", 1}, {"a", 2}}));
  EXPECT_EQ(from_json_text<void>("{\"a\":1,\"a\":2}", read_map).error().text(), "duplicate field `a` at line 1 column 10");
  EXPECT_EQ(from_json_text<void>("[]", read_map).error().text(), "invalid type: sequence, expected a map at line 1 column 0");
}

TEST(JsonReader, ConversionRefusalsArePlacedAfterTheString) {
  auto read = [](JsonReader& in) {
    // The conversion sees the string without its quotes. Its error text becomes the message, and
    // the reader adds the place. "a code" is used when the JSON value is not a string at all.
    return in.read_string_as("a code", [](std::string_view text) -> Expected<int, std::string> {
      if (text == "ok") return 1;
      return std::unexpected("no such code: " + std::string(text));
    });
  };
  EXPECT_EQ(from_json_text<int>(" \"ok\"", read).value(), 1);
  EXPECT_EQ(from_json_text<int>("[\"zz\"]", [&](JsonReader& in) -> JsonResult<int> {
              int last = 0;
              // The element is read through the outer reader, so the refusal passes two levels. It
              // still names column 5, the closing quote of "zz".
              auto done = in.read_seq("a sequence", [&](JsonReader& element) -> JsonResult<void> {
                auto v = read(element);
                if (!v) return std::unexpected(v.error());
                last = *v;
                return {};
              });
              if (!done) return std::unexpected(done.error());
              return last;
            }).error().text(),
            "no such code: zz at line 1 column 5");
  EXPECT_EQ(from_json_text<int>("7", read).error().text(), "invalid type: integer `7`, expected a code at line 1 column 1");
}

// A value in memory is read where it stands; every read must answer what the same read of its
// compact text answers, refusals word for word (without the place), for values only code builds
// as well (non-finite numbers, texts that are not UTF-8, binary values, deep nesting). Two reads
// differ by design and are pinned on their own: a unit variant (UnitVariants) and a record's array
// with elements beyond its members, whose length a value reports after reading them through.
TEST(JsonReader, AValueReadsAsItsCompactTextDoes) {
  using Reader = std::function<std::string(JsonReader&)>;
  auto shown = [](auto result) -> std::string {
    // Uses the message without its place, because a value has no columns to compare.
    if (!result) return "error: " + result.error().message;
    // A result without a value has nothing to write, and dereferencing it below would not compile
    // into a text, so the choice is made at compile time.
    if constexpr (std::is_void_v<typename decltype(result)::value_type>) {
      return "ok";
    } else {
      return "ok: " + to_compact_text(OrderedJson(*result));
    }
  };
  struct Rest {
    std::string name;
    std::vector<std::pair<std::string, std::string>> rest;
  };
  // Each reader turns its outcome into a text, so results of different types can be compared
  // alike. "closed" refuses arrays and unknown members, while "rest" collects the unknown ones in
  // the order they are handed over. The name appears in a failure and also selects the exception
  // for "sample" below.
  const std::vector<std::pair<const char*, Reader>> readers{
      {"bool", [&](JsonReader& in) { return shown(in.read_bool()); }},
      {"u8", [&](JsonReader& in) { return shown(in.read_integer<std::uint8_t>()); }},
      {"i64", [&](JsonReader& in) { return shown(in.read_integer<std::int64_t>()); }},
      {"u64", [&](JsonReader& in) { return shown(in.read_integer<std::uint64_t>()); }},
      {"f64", [&](JsonReader& in) { return shown(in.read_f64()); }},
      {"string", [&](JsonReader& in) { return shown(in.read_string()); }},
      {"unit", [&](JsonReader& in) { return shown(in.read_unit()); }},
      {"optional", [&](JsonReader& in) { return shown(read_json<std::optional<std::string>>(in)); }},
      {"list", [&](JsonReader& in) { return shown(read_json<std::vector<std::optional<std::int64_t>>>(in)); }},
      {"value", [&](JsonReader& in) { return shown(in.read_value()); }},
      {"skip", [&](JsonReader& in) { return shown(in.skip_value()); }},
      {"date", [&](JsonReader& in) { return shown(read_json<Date>(in)); }},
      {"sample", [&](JsonReader& in) {
         auto sample = read_sample(in);
         if (!sample) return "error: " + sample.error().message;
         return fmt::format("ok: {} {} {} {}", sample->name, sample->count, sample->note.value_or("-"), sample->flag);
       }},
      {"closed", [&](JsonReader& in) {
         std::string host;
         return shown(in.read_record({.name = "Closed", .array_form = false, .deny_unknown = true},
                                     {json_field("host", host)}));
       }},
      {"rest", [&](JsonReader& in) {
         Rest r;
         JsonRecord shape{"Rest", [&](JsonEntries& entries) -> JsonResult<void> {
                            for (auto& [key, value] : entries) r.rest.emplace_back(key, to_compact_text(value));
                            return {};
                          }};
         auto done = in.read_record(shape, {json_field("name", r.name)});
         if (!done) return "error: " + done.error().message;
         std::string out = "ok: " + r.name;
         for (const auto& [key, value] : r.rest) out += " " + key + "=" + value;
         return out;
       }},
      {"map", [&](JsonReader& in) {
         std::string keys;
         auto done = in.read_map("a map", [&](std::string_view key, JsonReader& value) -> JsonResult<void> {
           keys += std::string(key) + ";";
           return value.skip_value();
         });
         return done ? "ok: " + keys : "error: " + done.error().message;
       }},
  };
  Json deep = Json::array();
  // The empty list wrapped 130 times is 131 levels deep, more than the 127 the parser takes. Code
  // can build such a value without the parser, so the reader of values needs the same limit.
  for (int i = 0; i < 130; ++i) deep = Json::array({deep});
  // Some of these have no exact counterpart in text. NaN and infinity are written as null. The
  // keys "a\xff" and "a\xfe" differ in memory but both become "a" with a replacement character, so
  // the text has a repeated key that the value does not show directly.
  const std::vector<Json> values{
      nullptr, true, Json(std::uint64_t{300}), Json(std::int64_t{5}), Json(std::int64_t{-5}),
      Json(std::numeric_limits<std::int64_t>::min()), Json(std::numeric_limits<std::uint64_t>::max()), 2.0, -0.0, 1.5e-7,
      1e20, std::nan(""), std::numeric_limits<double>::infinity(), "abc", "a\xff" "b", std::string("\0x", 2),
      "2026-03-01", "invoice", "Invoice", Json::binary({1, 2}), Json::array(), Json::array({1, nullptr, -3}),
      Json::array({"a", 1}), Json::array({"a", 1, nullptr, true}), Json::array({"a", 1, nullptr, true, 5}),
      Json::array({"a", 1, nullptr, true, deep}), Json::array({1, "x"}), deep, Json::object(),
      Json{{"invoice", nullptr}}, Json{{"cancellation", 1}}, Json{{"invoice", nullptr}, {"cancellation", nullptr}},
      Json{{"name", "a"}, {"count", 1}}, Json{{"name", "a"}, {"count", 1}, {"x", 1}, {"note", "n"}, {"flag", true}},
      Json{{"count", 1}}, Json{{"name", "a"}, {"count", -1}}, Json{{"name", "a"}, {"count", 1}, {"x", deep}},
      Json{{"host", "h"}}, Json{{"host", "h"}, {"port", 1}}, Json{{"name", "a\xfe"}, {"count", 1}},
      Json{{"a\xff", 1}, {"a\xfe", 2}}, Json{{"name", "n"}, {"k\xff", 1}, {"k\xfe", std::nan("")}},
      Json{{"name", "n"}, {"b", Json{{"x", 2.5}}}, {"a", Json::binary({7})}},
  };
  for (const auto& value : values) {
    const std::string text = to_compact_text(value);
    for (const auto& [name, read] : readers) {
      // A reader is used up by reading, so each pair of value and reader function starts with a
      // fresh one on both sides.
      JsonReader from_text{std::string_view(text)};
      std::string expected = read(from_text);
      // The text stops at the fifth element of the array. The value reads on to learn the length
      // and meets the nesting limit if that element is the deep one; otherwise it reports length
      // 5. The name is compared as a string_view, because two const char pointers would compare
      // addresses.
      if (name == std::string_view("sample") && expected == "error: trailing characters") {
        expected = value.back() == deep ? "error: recursion limit exceeded"
                                        : "error: invalid length 5, expected fewer elements in array";
      }
      JsonReader from_value(value);
      EXPECT_EQ(read(from_value), expected) << name << " of " << text;
    }
  }
}

TEST(JsonReader, ErrorsBecomeSerializationErrors) {
  auto service = []() -> Result<std::uint64_t> {
    // TRY leaves the function on failure, and the reader's error becomes a CoreError on the way
    // out, since the function returns a Result.
    auto n = TRY(from_json_text<std::uint64_t>("\"x\""));
    return n;
  };
  auto result = service();
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error().kind(), ErrorKind::Serialization);
  // The kind adds its own beginning to the message, and the place found by the reader is kept at
  // the end.
  EXPECT_EQ(result.error().message(), "serialization error: invalid type: string \"x\", expected u64 at line 1 column 3");
}

}  // namespace
}  // namespace korvanta
