/*
 * Turns a CoreError into its display text, packs a validator's findings into a Result and trims
 * Unicode white space. Both trimming functions rest on white_space_at, which judges the one
 * character at a given byte; trim_optional adds the rule that an empty rest counts as absent. The
 * header's comparison of two CoreErrors uses message(), so a change to a text here can also change
 * which errors compare equal.
 */
#include "base/error.hpp"

#include <fmt/format.h>

#include <algorithm>

#include "base/utf8.hpp"

namespace korvanta {

namespace {

// Merges the lambdas into one callable, so that std::visit picks by the alternative's type; a
// variant alternative without a lambda does not compile.
template <class... F>
struct Overloaded : F... {
  using F::operator()...;
};

// A white-space character at `i`, and its length; none at anything else, also at bytes that are no
// valid UTF-8 (the text is then left as it is from there).
std::optional<std::size_t> white_space_at(std::string_view text, std::size_t i) {
  const auto cp = decode_utf8_at(text, i);
  if (!cp || !is_unicode_white_space(cp->value)) return std::nullopt;
  return cp->length;
}

}  // namespace

std::string CoreError::message() const {
  return std::visit(
      Overloaded{
          [](const Validation& v) {
            // Two findings {a, x} and {b, y} give "validation failed: a: x, b: y".
            std::string list;
            for (const auto& f : v.fields) {
              if (!list.empty()) list += ", ";
              list += fmt::format("{}: {}", f.field, f.code);
            }
            return "validation failed: " + list;
          },
          [](const NotFound& v) {
            return v.id.empty() ? fmt::format("{} not found", v.entity) : fmt::format("{} {} not found", v.entity, v.id);
          },
          [](const Conflict& v) {
            return fmt::format("{} {} was modified concurrently (expected version {}, current version {})", v.entity,
                               v.id, v.expected, v.current);
          },
          [](const InvalidTransition& v) {
            return fmt::format("job status transition {} -> {} is not allowed", v.from, v.to);
          },
          [](const Rule& v) { return fmt::format("business rule violated: {}", v.code); },
          [](const IdempotencyMismatch& v) {
            return fmt::format("operation {} was already applied with a different request", v.operation_id);
          },
          [](const IncompatibleDatabase& v) { return "incompatible database: " + v.text; },
          [](const CorruptDatabase& v) { return "database integrity check failed: " + v.text; },
          [](const Backup& v) { return "backup error: " + v.text; },
          [](const Storage& v) { return "storage error: " + v.text; },
          [](const Serialization& v) { return "serialization error: " + v.text; },
          [](const ReadOnlyDatabase& v) { return fmt::format("database {} cannot be written: {}", v.path, v.text); },
      },
      value_);
}

Result<void> into_validation_result(FieldErrors errors) {
  if (errors.empty()) return {};
  return std::unexpected(CoreError::validation(std::move(errors)));
}

std::string_view trim_unicode(std::string_view text) {
  std::size_t begin = 0;
  while (begin < text.size()) {
    // Each step advances by the character's whole length in bytes, so the cut never splits one.
    const auto length = white_space_at(text, begin);
    if (!length) break;
    begin += *length;
  }
  std::size_t end = text.size();
  while (end > begin) {
    // Step back to the start of the last code point.
    const std::size_t start = std::max(begin, character_start(text, end - 1));
    const auto length = white_space_at(text, start);
    // The white space must reach exactly to `end`; otherwise other bytes stand behind it, and
    // cutting at `start` would drop them as well.
    if (!length || start + *length != end) break;
    end = start;
  }
  // The result is a view into the caller's bytes and lives no longer than they do.
  return text.substr(begin, end - begin);
}

std::optional<std::string> trim_optional(std::optional<std::string> text) {
  if (!text) return std::nullopt;
  auto trimmed = trim_unicode(*text);
  if (trimmed.empty()) return std::nullopt;
  // Copied, because `trimmed` points into the parameter, which ends with this call.
  return std::string(trimmed);
}

}  // namespace korvanta
