// The one error type of the store and the domain services. Every fallible operation answers
// `Result<T>`; the command layer maps each variant onto the error the front end sees.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "base/expected.hpp"

namespace korvanta {

// A finding of a validator. Both texts are literals of the program: a FieldError owns nothing.
struct FieldError {
  std::string_view field;
  std::string_view code;
  friend bool operator==(const FieldError&, const FieldError&) = default;
};

using FieldErrors = std::vector<FieldError>;

// The order of the kinds is their tag; do not reorder.
enum class ErrorKind : std::uint8_t {
  Validation,
  NotFound,
  Conflict,
  InvalidTransition,
  Rule,
  IdempotencyMismatch,
  IncompatibleDatabase,
  CorruptDatabase,
  Backup,
  Storage,
  Serialization,
  ReadOnlyDatabase,
};

class CoreError {
 public:
  struct Validation { FieldErrors fields; };
  struct NotFound { std::string_view entity; std::string id; };
  struct Conflict { std::string_view entity; std::string id; std::uint64_t expected; std::uint64_t current; };
  struct InvalidTransition { std::string_view from; std::string_view to; };
  struct Rule { std::string_view code; };
  struct IdempotencyMismatch { std::string operation_id; };
  struct IncompatibleDatabase { std::string text; };
  struct CorruptDatabase { std::string text; };
  struct Backup { std::string text; };
  struct Storage { std::string text; };
  struct Serialization { std::string text; };
  // A database that opens but cannot be written: the file, or the folder its journal goes into, is
  // read-only. Never reported as corrupt.
  struct ReadOnlyDatabase { std::string path; std::string text; };

  using Variant = std::variant<Validation, NotFound, Conflict, InvalidTransition, Rule, IdempotencyMismatch,
                               IncompatibleDatabase, CorruptDatabase, Backup, Storage, Serialization,
                               ReadOnlyDatabase>;

  template <class V>
    requires std::is_constructible_v<Variant, V&&>
  CoreError(V&& v) : value_(std::forward<V>(v)) {}  // NOLINT: implicit from each variant by design

  static CoreError validation(FieldErrors fields) { return Validation{std::move(fields)}; }
  static CoreError not_found(std::string_view entity, std::string id) { return NotFound{entity, std::move(id)}; }
  static CoreError conflict(std::string_view entity, std::string id, std::uint64_t expected, std::uint64_t current) {
    return Conflict{entity, std::move(id), expected, current};
  }
  static CoreError invalid_transition(std::string_view from, std::string_view to) { return InvalidTransition{from, to}; }
  static CoreError rule(std::string_view code) { return Rule{code}; }
  static CoreError idempotency_mismatch(std::string op) { return IdempotencyMismatch{std::move(op)}; }
  static CoreError incompatible_database(std::string t) { return IncompatibleDatabase{std::move(t)}; }
  static CoreError corrupt_database(std::string t) { return CorruptDatabase{std::move(t)}; }
  static CoreError backup(std::string t) { return Backup{std::move(t)}; }
  static CoreError storage(std::string t) { return Storage{std::move(t)}; }
  static CoreError serialization(std::string t) { return Serialization{std::move(t)}; }
  static CoreError read_only_database(std::string path, std::string t) {
    return ReadOnlyDatabase{std::move(path), std::move(t)};
  }

  ErrorKind kind() const { return static_cast<ErrorKind>(value_.index()); }
  const Variant& value() const { return value_; }

  template <class V>
  const V* get_if() const { return std::get_if<V>(&value_); }

  // The display text, fixed per variant.
  std::string message() const;

  friend bool operator==(const CoreError& a, const CoreError& b) { return a.message() == b.message() && a.kind() == b.kind(); }

 private:
  Variant value_;
};

template <class T>
using Result = Expected<T, CoreError>;

// Validation helpers shared by every validator.
inline void push_field_error(FieldErrors& errors, std::string_view field, std::string_view code) {
  errors.push_back({field, code});
}
// The same, only when `fault` holds: a validator states each check as one line in its fixed order.
inline void push_field_error_if(FieldErrors& errors, bool fault, std::string_view field, std::string_view code) {
  if (fault) push_field_error(errors, field, code);
}
Result<void> into_validation_result(FieldErrors errors);

// Absent stays absent; a present text is trimmed of Unicode white space at both ends and becomes
// absent when nothing remains.
std::optional<std::string> trim_optional(std::optional<std::string> text);
// The trimming alone, on any UTF-8 text.
std::string_view trim_unicode(std::string_view text);

}  // namespace korvanta

// Evaluates an expected-valued expression; returns its error from the enclosing function, else
// yields its value. Keeps call sites flat instead of nesting on every fallible step.
#define TRY(...)                                                   \
  __extension__({                                                  \
    auto&& try_result_ = (__VA_ARGS__);                            \
    if (!try_result_) return std::unexpected(std::move(try_result_).error()); \
    std::move(try_result_).value();                                \
  })

// Which kind a caller meets, by what it must do next:
//   fix the input        Validation (its fields say which), NotFound (the id names no record of
//                        this organization; base/not_found.hpp), IdempotencyMismatch (an operation
//                        id reused for another request: a new request takes a new id);
//   fix the state first  Rule and InvalidTransition (the record's state forbids the step; the code
//                        says which), IncompatibleDatabase, CorruptDatabase and ReadOnlyDatabase
//                        (the database file itself: no retry mends it), Backup (the backup or its
//                        folder);
//   reload, then retry   Conflict (another write changed the record since the caller read it);
//   retry                Storage (the disk, a file or the database failed the step; a write's
//                        transaction was rolled back), once its cause (space, a lock) is gone;
//   report               Serialization (a value the program keeps would not write or read back).
// A service that refuses in the command's own words answers a Refusal beside these
// (core/services/refusal.hpp); the command layer maps both onto the kinds the front end sees
// (desktop/command_error.hpp), keeping this split. A failure of the system beneath the program
// that a caller only shows (a folder, a socket, the desktop's opener, the credential store, the
// fonts, the image encoder, the update service) is no CoreError but a SystemFailure
// (base/system_failure.hpp), which becomes the error of the caller that knows what it was doing:
// a command's error with its code, a render's layout failure, a storage error. A module whose
// callers branch on its failures has one small type of its own, mapped once by the command layer:
// the renderer's RenderError (documents/render_pdf.hpp), the mail transport's MailError
// (desktop/mail/mail_error.hpp), a command argument's ArgumentError (desktop/arguments.hpp).
