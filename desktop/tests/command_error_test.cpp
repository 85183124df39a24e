/*
 * Checks how a failure becomes the error a command answers with, and how that error is written as
 * JSON. Core errors go through command_error_from_core, which also writes some of them to the log;
 * PDF render errors go through pdf_render_error, which does not log. The resulting CommandError is
 * then turned into text in two key orders, one by command_error_value and one by
 * command_error_text. The log is shared by the cases, so they count its lines before and after a
 * call instead of expecting it to be empty.
 */
#include "desktop/command_error.hpp"
#include "desktop/command_error_json.hpp"

#include <gtest/gtest.h>

#include "base/not_found.hpp"
#include "desktop/tests/test_support.hpp"

namespace korvanta::desktop {
namespace {

// The kind decides about the log: Database, Backup and Internal errors are written there, while
// Validation, NotFound, Conflict and Rule errors are answers to the user and leave no line.
TEST(CommandErrorFromCore, KindCodeMessageFieldsAndWhatIsLogged) {
  // The one message serves twice, as the text of the mapped error and, when logged is true, as the
  // text of the log line.
  struct Case {
    CoreError error;
    CommandErrorKind kind;
    const char* code;
    const char* message;
    bool logged;
  };
  // What becomes the code depends on the error. A missing record or a conflict gives the name of
  // the entity, such as "customer" or "setting", and a broken rule gives the name of the rule.
  // Storage and serialization errors share the code "internal", so only the message tells them
  // apart.
  const Case cases[] = {
      {CoreError::validation({{"name", "required"}, {"vin", "invalid"}, {"notes", "too_long"}}),
       CommandErrorKind::Validation, "validation_failed", "validation failed: name: required, vin: invalid, notes: too_long",
       false},
      {CoreError::not_found("customer", "c-1"), CommandErrorKind::NotFound, "customer", "customer c-1 not found", false},
      {record_not_found("image"), CommandErrorKind::NotFound, "image", "image not found", false},
      {CoreError::conflict("setting", "pdr.settings", 2, 3), CommandErrorKind::Conflict, "setting",
       "setting pdr.settings was modified concurrently (expected version 2, current version 3)", false},
      {CoreError::invalid_transition("neu", "bezahlt"), CommandErrorKind::Rule, "invalid_transition",
       "job status transition neu -> bezahlt is not allowed", false},
      {CoreError::rule("job_frozen"), CommandErrorKind::Rule, "job_frozen", "business rule violated: job_frozen", false},
      {CoreError::idempotency_mismatch("op-1"), CommandErrorKind::Rule, "idempotency_mismatch",
       "operation op-1 was already applied with a different request", false},
      {CoreError::incompatible_database("schema 10"), CommandErrorKind::Database, "incompatible_database",
       "incompatible database: schema 10", true},
      {CoreError::corrupt_database("page 3"), CommandErrorKind::Database, "corrupt_database",
       "database integrity check failed: page 3", true},
      {CoreError::read_only_database("/daten/korvanta.db", "the file is read-only"), CommandErrorKind::Database,
       "read_only_database", "database /daten/korvanta.db cannot be written: the file is read-only", true},
      {CoreError::backup("no manifest"), CommandErrorKind::Backup, "backup_failed", "backup error: no manifest", true},
      {CoreError::storage("disk I/O error"), CommandErrorKind::Internal, "internal", "storage error: disk I/O error", true},
      {CoreError::serialization("bad json"), CommandErrorKind::Internal, "internal", "serialization error: bad json",
       true},
  };
  for (const auto& c : cases) {
    // Counted anew for each case, because the logged cases before it have made the log longer.
    const auto lines_before = log_lines().size();
    // The mapping itself writes the log line, so the count above has to be taken before this call.
    CommandError mapped = command_error_from_core(c.error);
    EXPECT_EQ(mapped.kind, c.kind) << c.message;
    EXPECT_EQ(mapped.code, c.code);
    EXPECT_EQ(mapped.message, c.message);
    // Only a validation error carries fields, and they keep the order in which they were given:
    // name, vin, notes.
    if (c.kind == CommandErrorKind::Validation) {
      EXPECT_EQ(mapped.fields, (FieldErrors{{"name", "required"}, {"vin", "invalid"}, {"notes", "too_long"}}));
    } else {
      EXPECT_TRUE(mapped.fields.empty());
    }
    const auto lines = log_lines();
    if (c.logged) {
      // Exactly one line must be added. This is an ASSERT because without a new line the next
      // check would read the last message of an earlier case.
      ASSERT_EQ(lines.size(), lines_before + 1) << c.message;
      EXPECT_EQ(last_log_message(), std::string("ERROR ") + c.message);
    } else {
      EXPECT_EQ(lines.size(), lines_before) << c.message;
    }
  }
}

TEST(CommandError, EveryRenderFailureIsAnInternalPdfRenderFailureWithItsTextAndNoLogLine) {
  using documents::RenderError;
  using documents::RenderErrorKind;
  // The render error kind chooses only the opening words of the message; kind and code stay the
  // same. The detail follows unchanged, even when it names two images joined by a semicolon.
  const std::pair<RenderError, const char*> cases[] = {
      {{RenderErrorKind::serialization, "bad text"}, "document data could not be serialized: bad text"},
      {{RenderErrorKind::layout, "image /img/a.png not found; image /img/b.png not found"},
       "document layout failed: image /img/a.png not found; image /img/b.png not found"},
      {{RenderErrorKind::pdf_export, "out of memory"}, "PDF export failed: out of memory"},
  };
  for (const auto& [error, message] : cases) {
    const auto lines_before = log_lines().size();
    // Compares the whole error at once, so a wrong kind, a wrong code or a stray field entry fails
    // as well as a wrong message.
    EXPECT_EQ(pdf_render_error(error), (CommandError{CommandErrorKind::Internal, "pdf_render_failed", message, {}}));
    EXPECT_EQ(log_lines().size(), lines_before);
  }
}

// A closed database is Unavailable, but one held by another window is a Database error, so the two
// can be told apart by kind as well as by code.
TEST(CommandError, Constructors) {
  EXPECT_EQ(database_unavailable_error(),
            (CommandError{CommandErrorKind::Unavailable, "database_unavailable", "database is not open", {}}));
  EXPECT_EQ(database_in_use_error(), (CommandError{CommandErrorKind::Database, "database_in_use",
                                                   "the database is already open in another Korvanta window", {}}));
  // The general constructor takes no fields and leaves the list empty.
  EXPECT_EQ(command_error(CommandErrorKind::Io, "log_unavailable", "no log folder"),
            (CommandError{CommandErrorKind::Io, "log_unavailable", "no log folder", {}}));
}

TEST(CommandError, BothJsonFormsCarryEveryKeyInTheirOwnOrder) {
  // The message is set by hand and names only the first field, which shows that neither JSON form
  // derives it from the fields.
  CommandError with_fields{CommandErrorKind::Validation, "validation_failed", "validation failed: a: required",
                           {{"a", "required"}, {"items.description", "too_long"}}};
  // Here the keys stand in alphabetical order, also inside each field entry, where code comes
  // before field.
  EXPECT_EQ(to_compact_text(command_error_value(with_fields)),
            R"({"code":"validation_failed","fields":[{"code":"required","field":"a"},)"
            R"({"code":"too_long","field":"items.description"}],"kind":"validation",)"
            R"("message":"validation failed: a: required"})");
  // Here the order is kind, code, message, fields, and inside an entry field comes before code.
  EXPECT_EQ(command_error_text(with_fields),
            R"({"kind":"validation","code":"validation_failed","message":"validation failed: a: required",)"
            R"("fields":[{"field":"a","code":"required"},{"field":"items.description","code":"too_long"}]})");

  // Quotes and a line break must come out escaped in both forms. An error without fields still has
  // the key, with an empty array.
  CommandError plain = command_error(CommandErrorKind::Rule, "job_frozen", "say \"no\"\n");
  EXPECT_EQ(to_compact_text(command_error_value(plain)),
            R"({"code":"job_frozen","fields":[],"kind":"rule","message":"say \"no\"\n"})");
  EXPECT_EQ(command_error_text(plain), R"({"kind":"rule","code":"job_frozen","message":"say \"no\"\n","fields":[]})");
}

TEST(CommandError, EveryKindHasItsText) {
  // A kind is checked only if it is listed here, so a new kind needs its own entry.
  const std::pair<CommandErrorKind, const char*> kinds[] = {
      {CommandErrorKind::Validation, "validation"}, {CommandErrorKind::NotFound, "not_found"},
      {CommandErrorKind::Conflict, "conflict"},     {CommandErrorKind::Rule, "rule"},
      {CommandErrorKind::Database, "database"},     {CommandErrorKind::Backup, "backup"},
      {CommandErrorKind::Internal, "internal"},     {CommandErrorKind::Unavailable, "unavailable"},
      {CommandErrorKind::Io, "io"},                 {CommandErrorKind::Email, "email"},
      {CommandErrorKind::Update, "update"},
  };
  for (auto [kind, text] : kinds) EXPECT_EQ(kind_text(kind), text);
}

}  // namespace
}  // namespace korvanta::desktop
