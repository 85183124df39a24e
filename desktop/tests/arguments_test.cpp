/*
 * Checks how a command's arguments are read out of a call body. Each reader is run on small JSON
 * bodies through a wrapper of type `Take`, and `shown` flattens the outcome to one string, so
 * values, absence and refusals can share a single table. Refusals pass through `reason_of`, which
 * cuts off the fixed lead naming key and command. Separate tests cover a bytes body, the uncut
 * refusal text and id parsing, the last without any `Arguments`.
 */
#include "desktop/arguments.hpp"

#include <gtest/gtest.h>

#include <fmt/format.h>

#include "desktop/tests/test_support.hpp"

namespace korvanta::desktop {
namespace {

// What one kind makes of `{"k": VALUE}`: the value as text, "absent", or the refusal's reason.
using Take = std::string (*)(const Arguments&);

// Tied to key `k` and command `cmd`: a refusal from a call with other names fails the expectation
// here, so such tests must read the error text directly.
std::string reason_of(const ArgumentError& error) {
  constexpr std::string_view prefix = "invalid args `k` for command `cmd`: ";
  EXPECT_TRUE(error.text.starts_with(prefix)) << error.text;
  // `EXPECT_TRUE` does not stop the function, so a text shorter than the prefix still gets here.
  // `substr` throws when its start lies past the end; the `std::min` turns that case into an empty
  // reason.
  return error.text.substr(std::min(prefix.size(), error.text.size()));
}

// The taken type picks the branch at compile time. Whatever is not a string, bool, date or integer
// must be an optional, because the last branch calls `has_value` and reads `value_type`.
template <class T>
std::string shown(const Taken<T>& taken) {
  if (!taken) return "refused: " + reason_of(taken.error());
  if constexpr (std::is_same_v<T, std::string>) {
    return *taken;
  } else if constexpr (std::is_same_v<T, bool>) {
    // `bool` also satisfies `std::is_integral_v`, so it has to be caught before that branch; after
    // it, `true` would print as `1`.
    return *taken ? "true" : "false";
  } else if constexpr (std::is_same_v<T, Date>) {
    return fmt_date(*taken);
  } else if constexpr (std::is_integral_v<T>) {
    return std::to_string(*taken);
  } else {
    // The outer result succeeded but holds an empty optional. This keeps a key that may be left
    // out apart from a refusal, which returned at the top.
    if (!taken->has_value()) return "absent";
    if constexpr (std::is_same_v<typename T::value_type, std::string>) {
      return **taken;
    } else {
      return std::to_string(**taken);
    }
  }
}

// The wrappers share one signature, which lets a single table hold readers with different result
// types.
std::string text(const Arguments& a) { return shown(a.text("k")); }
std::string optional_text(const Arguments& a) { return shown(a.optional_text("k")); }
std::string flag(const Arguments& a) { return shown(a.flag("k")); }
std::string version(const Arguments& a) { return shown(a.version("k")); }
std::string optional_version(const Arguments& a) { return shown(a.optional_version("k")); }
std::string u32(const Arguments& a) { return shown(a.u32("k")); }
std::string date(const Arguments& a) { return shown(a.date("k")); }

// The checks run left to right, so the member is fetched only from an object that has it. Any
// other input gets the same refusal, which is why a null payload reports a missing field, while
// the optional payload answers `absent` for null.
Result<std::string> read_name(const Json& value) {
  if (value.is_object() && value.contains("name") && value["name"].is_string()) return value["name"].get<std::string>();
  return std::unexpected(CoreError::serialization("missing field `name`"));
}
std::string payload(const Arguments& a) { return shown(a.payload("k", read_name)); }
std::string optional_payload(const Arguments& a) { return shown(a.optional_payload("k", read_name)); }

struct Case {
  // Only labels a failing row; the reader that runs is chosen by `take`.
  const char* kind;
  Take take;
  const char* args;  // the JSON arguments
  // Written as `shown` prints it: a refusal starts with `refused: ` and leaves out the lead that
  // `reason_of` cuts.
  std::string expected;
};

// Required kinds give this same text for an object without the key and for a body that is no
// object, such as `["abc"]`.
constexpr auto missing = "refused: command cmd missing required key k";

TEST(Arguments, EachKindAcceptsAndRefusesAsItShould) {
  // The number rows sit on the edges. 9223372036854775807 is the largest i64 and passes, one more
  // no longer fits, and -1 fits but is refused for its sign. A u32 stops at 4294967295 and has no
  // separate wording for negatives. `3.0` is refused although it is whole. For dates, `2026-02-30`
  // is well formed but names no real day, while a letter O among the digits counts as an invalid
  // character.
  const Case cases[] = {
      {"text", text, R"({"k": "abc"})", "abc"},
      {"text", text, R"({"k": ""})", ""},
      {"text", text, R"({})", missing},
      {"text", text, R"({"K": "abc"})", missing},
      {"text", text, R"({"k": null})", "refused: invalid type: null, expected a string"},
      {"text", text, R"({"k": 5})", "refused: invalid type: integer `5`, expected a string"},
      {"text", text, R"({"k": ["abc"]})", "refused: invalid type: sequence, expected a string"},
      {"text", text, R"(["abc"])", missing},
      {"text", text, R"("abc")", missing},
      {"optional text", optional_text, R"({"k": "abc"})", "abc"},
      {"optional text", optional_text, R"({})", "absent"},
      {"optional text", optional_text, R"({"k": null})", "absent"},
      {"optional text", optional_text, R"([])", "absent"},
      {"optional text", optional_text, R"({"k": true})", "refused: invalid type: boolean `true`, expected a string"},
      {"flag", flag, R"({"k": false})", "false"},
      {"flag", flag, R"({"k": true})", "true"},
      {"flag", flag, R"({})", missing},
      {"flag", flag, R"({"k": "true"})", "refused: invalid type: string \"true\", expected a boolean"},
      {"flag", flag, R"({"k": 1})", "refused: invalid type: integer `1`, expected a boolean"},
      {"version", version, R"({"k": 0})", "0"},
      {"version", version, R"({"k": 9223372036854775807})", "9223372036854775807"},
      {"version", version, R"({"k": 9223372036854775808})",
       "refused: invalid value: integer `9223372036854775808`, expected i64"},
      {"version", version, R"({"k": -9223372036854775808})",
       "refused: invalid value: integer `-9223372036854775808`, expected a non-negative i64"},
      {"version", version, R"({"k": -1})", "refused: invalid value: integer `-1`, expected a non-negative i64"},
      {"version", version, R"({"k": 1.5})", "refused: invalid type: floating point `1.5`, expected i64"},
      {"version", version, R"({"k": 3.0})", "refused: invalid type: floating point `3.0`, expected i64"},
      {"version", version, R"({"k": "3"})", "refused: invalid type: string \"3\", expected i64"},
      {"version", version, R"({"k": null})", "refused: invalid type: null, expected i64"},
      {"version", version, R"({})", missing},
      {"optional version", optional_version, R"({"k": 7})", "7"},
      {"optional version", optional_version, R"({"k": null})", "absent"},
      {"optional version", optional_version, R"({})", "absent"},
      {"optional version", optional_version, R"({"k": -2})",
       "refused: invalid value: integer `-2`, expected a non-negative i64"},
      {"optional version", optional_version, R"({"k": 1.5})", "refused: invalid type: floating point `1.5`, expected i64"},
      {"optional version", optional_version, R"({"k": 18446744073709551615})",
       "refused: invalid value: integer `18446744073709551615`, expected i64"},
      {"u32", u32, R"({"k": 4294967295})", "4294967295"},
      {"u32", u32, R"({"k": 4294967296})", "refused: invalid value: integer `4294967296`, expected u32"},
      {"u32", u32, R"({"k": -1})", "refused: invalid value: integer `-1`, expected u32"},
      {"u32", u32, R"({"k": {}})", "refused: invalid type: map, expected u32"},
      {"date", date, R"({"k": "2026-03-01"})", "2026-03-01"},
      {"date", date, R"({"k": 20260301})", "refused: invalid type: integer `20260301`, expected a formatted date string"},
      {"date", date, R"({"k": "2026-02-30"})", "refused: input is out of range"},
      {"date", date, R"({"k": "2026-O3-01"})", "refused: input contains invalid characters"},
      {"date", date, R"({})", missing},
      {"payload", payload, R"({"k": {"name": "x"}})", "x"},
      {"payload", payload, R"({"k": {}})", "refused: missing field `name`"},
      {"payload", payload, R"({"k": null})", "refused: missing field `name`"},
      {"payload", payload, R"({})", missing},
      {"optional payload", optional_payload, R"({"k": null})", "absent"},
      {"optional payload", optional_payload, R"({"k": {"name": "y"}})", "y"},
  };
  // Expectations rather than assertions, so one failing row does not hide the rows after it.
  for (const auto& c : cases) {
    Body body = parsed(c.args);
    Arguments args("cmd", body);
    EXPECT_EQ(c.take(args), c.expected) << c.kind << " with " << c.args;
  }
}

TEST(Arguments, ABytesBodyRefusesEveryKeyItIsAskedFor) {
  Body body = RawBody{1, 2, 3};
  Arguments args("cmd", body);
  const std::string bytes_reason = "refused: command cmd expected a value for key k but the IPC call used a bytes payload";
  // The optional readers are in the list too: on a bytes body they refuse, whereas a JSON body
  // without the key makes them answer `absent`.
  for (Take take : {text, optional_text, flag, version, optional_version, u32, date, payload, optional_payload}) {
    EXPECT_EQ(take(args), bytes_reason);
  }
}

TEST(Arguments, TheRefusalNamesTheKeyFirstAndTheCommandSecond) {
  Body body = Json::object();
  Arguments args("create_customer", body);
  // Compares the whole text. The lead names key, then command; the reason after the colon names
  // them the other way round.
  EXPECT_EQ(args.text("opId").error().text,
            "invalid args `opId` for command `create_customer`: command create_customer missing required key opId");
}

TEST(ParseId, TakesTheFourStandardFormsAndRefusesAnythingElseAsSent) {
  const std::string canonical = "0190a0b0-1c2d-7e3f-8a4b-5c6d7e8f9a0b";
  // Upper case, missing hyphens, braces and the URN lead are all accepted, and each form comes
  // back as the same lower-case hyphenated text.
  for (std::string_view form : {"0190a0b0-1c2d-7e3f-8a4b-5c6d7e8f9a0b", "0190A0B0-1C2D-7E3F-8A4B-5C6D7E8F9A0B",
                                "0190a0b01c2d7e3f8a4b5c6d7e8f9a0b", "{0190a0b0-1c2d-7e3f-8a4b-5c6d7e8f9a0b}",
                                "urn:uuid:0190a0b0-1c2d-7e3f-8a4b-5c6d7e8f9a0b"}) {
    auto id = parse_id(form);
    ASSERT_TRUE(id.has_value()) << form;
    EXPECT_EQ(uuid_string(*id), canonical);
  }
  // Two of these are one digit short and one digit long; the last shows that a leading blank is
  // not trimmed.
  for (std::string_view bad : {"not-a-uuid", "", "0190a0b0-1c2d-7e3f-8a4b-5c6d7e8f9a0", "0190a0b0-1c2d-7e3f-8a4b-5c6d7e8f9a0bc",
                               " 0190a0b0-1c2d-7e3f-8a4b-5c6d7e8f9a0b"}) {
    auto id = parse_id(bad);
    ASSERT_FALSE(id.has_value()) << bad;
    // The message repeats the input unchanged, so the empty string leaves `invalid id ` with its
    // trailing space.
    EXPECT_EQ(id.error(), (CommandError{CommandErrorKind::Validation, "invalid_id", fmt::format("invalid id {}", bad), {}}));
  }
}

}  // namespace
}  // namespace korvanta::desktop
