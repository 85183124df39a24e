/*
 * Pins the texts and kinds of CoreError and the small helpers that produce such errors. Errors are
 * built through their named makers and compared by kind and by message. found_or_not_found turns
 * an empty lookup into an error, into_validation_result does the same for a list of findings, and
 * trim_optional reduces a blank text to no value.
 */
#include "base/error.hpp"

#include <gtest/gtest.h>

#include "base/not_found.hpp"

namespace korvanta {
namespace {

TEST(CoreError, DisplayTexts) {
  struct Case {
    CoreError error;
    ErrorKind kind;
    const char* text;
  };
  // Findings are listed in the order given, joined by commas. A record reported without an
  // identifier leaves no gap in the text: "case_document not found".
  const Case cases[] = {
      {CoreError::validation({{"name", "required"}, {"email", "invalid"}}), ErrorKind::Validation,
       "validation failed: name: required, email: invalid"},
      {CoreError::not_found("customer", "0190a0b0-0000-7000-8000-000000000001"), ErrorKind::NotFound,
       "customer 0190a0b0-0000-7000-8000-000000000001 not found"},
      {record_not_found("case_document"), ErrorKind::NotFound, "case_document not found"},
      {CoreError::conflict("customer", "c1", 3, 4), ErrorKind::Conflict,
       "customer c1 was modified concurrently (expected version 3, current version 4)"},
      {CoreError::invalid_transition("neu", "abgeschlossen"), ErrorKind::InvalidTransition,
       "job status transition neu -> abgeschlossen is not allowed"},
      {CoreError::rule("customer_archived"), ErrorKind::Rule, "business rule violated: customer_archived"},
      {CoreError::idempotency_mismatch("op"), ErrorKind::IdempotencyMismatch,
       "operation op was already applied with a different request"},
      {CoreError::incompatible_database("x"), ErrorKind::IncompatibleDatabase, "incompatible database: x"},
      {CoreError::corrupt_database("x"), ErrorKind::CorruptDatabase, "database integrity check failed: x"},
      {CoreError::backup("x"), ErrorKind::Backup, "backup error: x"},
      {CoreError::storage("x"), ErrorKind::Storage, "storage error: x"},
      {CoreError::serialization("x"), ErrorKind::Serialization, "serialization error: x"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.error.kind(), c.kind);
    EXPECT_EQ(c.error.message(), c.text);
  }
}

TEST(CoreError, FoundOrNotFoundNamesTheEntityAndPassesAnEarlierErrorOn) {
  EXPECT_EQ(found_or_not_found(Result<std::optional<int>>(7), "job"), Result<int>(7));
  // A lookup that succeeded but found nothing becomes NotFound, with the name passed in as its
  // subject.
  const CoreError none = found_or_not_found(Result<std::optional<int>>(std::nullopt), "job").error();
  EXPECT_EQ(none.kind(), ErrorKind::NotFound);
  EXPECT_EQ(none.message(), "job not found");
  const CoreError storage = CoreError::storage("disk I/O error");
  // The error of the lookup itself must come through unchanged. Turning it into NotFound would
  // report a disk fault as a missing record.
  EXPECT_EQ(found_or_not_found(Result<std::optional<int>>(std::unexpected(storage)), "job").error(), storage);
}

TEST(CoreError, ValidationResultIsEmptyOnlyWithoutFindings) {
  EXPECT_TRUE(into_validation_result({}).has_value());
  FieldErrors errors;
  push_field_error(errors, "a", "required");
  push_field_error(errors, "b", "invalid");
  push_field_error(errors, "c", "too_long");
  auto r = into_validation_result(errors);
  // The test has to stop here on success, as the next lines take the error out of the result.
  ASSERT_FALSE(r);
  // The error carries the findings as data, not just as a sentence, complete and in the order they
  // were pushed.
  EXPECT_EQ(r.error().get_if<CoreError::Validation>()->fields, errors);
  EXPECT_EQ(r.error().message(), "validation failed: a: required, b: invalid, c: too_long");
}

TEST(TrimOptional, UnicodeWhiteSpace) {
  struct Case {
    std::optional<std::string> in;
    std::optional<std::string> out;
  };
  // A text of nothing but white space becomes no value, like an empty one. Trimming covers Unicode
  // spaces, among them the no-break space and the line separator, and leaves a blank between words
  // alone.
  const Case cases[] = {
      {std::nullopt, std::nullopt},
      {"", std::nullopt},
      {"  \u00a0 ", std::nullopt},
      {"  word\t", "word"},
      {"\u3000Müller\u2003", "Müller"},
      {"\u2028a b\u202f", "a b"},
      {"x\u200b", "x\u200b"},  // zero width space is not white space
  };
  for (const auto& c : cases) EXPECT_EQ(trim_optional(c.in), c.out) << c.in.value_or("<none>");
}

}  // namespace
}  // namespace korvanta
