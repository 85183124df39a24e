/*
 * Turns failures from the core, the services and the desktop layer into one CommandError with a
 * kind, a code, a message and field errors, and writes that as JSON. Core errors are sorted by
 * their type in classify, which also decides whether the message is logged. A service error is
 * either such a core error, which takes the same path, or a refusal that brings its own code and
 * message.
 */
#include "desktop/command_error.hpp"
#include "desktop/command_error_json.hpp"

#include <fmt/format.h>

#include "desktop/log.hpp"

namespace korvanta::desktop {

namespace {

// Joins several lambdas into one object whose call operators overload each other, so std::visit
// picks the one for the type held. With no catch-all among them, a new kind of core error does not
// compile until it is mapped.
template <class... F>
struct Overloaded : F... {
  using F::operator()...;
};

struct Mapped {
  CommandErrorKind kind;
  std::string code;
  // Set for database, backup, storage and serialization failures; refusals caused by the request
  // itself stay out of the log.
  bool logged = false;
};

// NotFound and Conflict use the entity as their code, and Rule keeps the code it came with.
// Storage and Serialization share "internal", so only the message tells them apart.
Mapped classify(const CoreError& error) {
  using K = CommandErrorKind;
  return std::visit(
      Overloaded{
          [](const CoreError::Validation&) { return Mapped{K::Validation, "validation_failed"}; },
          [](const CoreError::NotFound& e) { return Mapped{K::NotFound, std::string(e.entity)}; },
          [](const CoreError::Conflict& e) { return Mapped{K::Conflict, std::string(e.entity)}; },
          [](const CoreError::InvalidTransition&) { return Mapped{K::Rule, "invalid_transition"}; },
          [](const CoreError::Rule& e) { return Mapped{K::Rule, std::string(e.code)}; },
          [](const CoreError::IdempotencyMismatch&) { return Mapped{K::Rule, "idempotency_mismatch"}; },
          [](const CoreError::IncompatibleDatabase&) { return Mapped{K::Database, "incompatible_database", true}; },
          [](const CoreError::CorruptDatabase&) { return Mapped{K::Database, "corrupt_database", true}; },
          [](const CoreError::Backup&) { return Mapped{K::Backup, "backup_failed", true}; },
          [](const CoreError::Storage&) { return Mapped{K::Internal, "internal", true}; },
          [](const CoreError::Serialization&) { return Mapped{K::Internal, "internal", true}; },
          [](const CoreError::ReadOnlyDatabase&) { return Mapped{K::Database, "read_only_database", true}; },
      },
      error.value());
}

}  // namespace

std::string_view kind_text(CommandErrorKind kind) { return store::key_of(kind); }

CommandError command_error_from_core(CoreError error) {
  std::string message = error.message();
  Mapped mapped = classify(error);
  // Logged before the message is moved into the result below.
  if (mapped.logged) write_log("ERROR", message);
  FieldErrors fields;
  // Only a validation error brings field errors; for the others the list stays empty.
  if (const auto* validation = error.get_if<CoreError::Validation>()) fields = validation->fields;
  return CommandError{mapped.kind, std::move(mapped.code), std::move(message), std::move(fields)};
}

CommandError command_error_from_service(core::ServiceError error) {
  if (auto* core_error = std::get_if<CoreError>(&error)) return command_error_from_core(std::move(*core_error));
  // What is not a core error must be a refusal here, as std::get throws for any other content.
  auto& refusal = std::get<core::Refusal>(error);
  const auto kind = [&] {
    switch (refusal.kind) {
      case core::RefusalKind::validation: return CommandErrorKind::Validation;
      case core::RefusalKind::rule: return CommandErrorKind::Rule;
      case core::RefusalKind::email: return CommandErrorKind::Email;
    }
    // Reached only when the kind is none of the three above, since each case returns.
    return CommandErrorKind::Internal;
  }();
  return CommandError{kind, std::move(refusal.code), std::move(refusal.message), {}};
}

CommandError command_error(CommandErrorKind kind, std::string_view code, std::string message) {
  return CommandError{kind, std::string(code), std::move(message), {}};
}

CommandError pdf_render_error(const documents::RenderError& error) {
  return command_error(CommandErrorKind::Internal, "pdf_render_failed", error.message());
}

CommandError database_unavailable_error() {
  return command_error(CommandErrorKind::Unavailable, "database_unavailable", "database is not open");
}

CommandError database_in_use_error() {
  return command_error(CommandErrorKind::Database, "database_in_use",
                       "the database is already open in another Korvanta window");
}

namespace {

// One writer for both forms: written in declared order, a Json of it sorts the keys.
OrderedJson ordered_value(const CommandError& error) {
  // Made an array from the start, so that an error without field errors still writes "fields" as
  // an empty list.
  OrderedJson fields = OrderedJson::array();
  for (const auto& field : error.fields) {
    OrderedJson entry = OrderedJson::object();
    entry["field"] = field.field;
    entry["code"] = field.code;
    fields.push_back(std::move(entry));
  }
  OrderedJson value = OrderedJson::object();
  value["kind"] = kind_text(error.kind);
  value["code"] = error.code;
  value["message"] = error.message;
  value["fields"] = std::move(fields);
  return value;
}

}  // namespace

Json command_error_value(const CommandError& error) { return Json(ordered_value(error)); }

std::string command_error_text(const CommandError& error) { return to_compact_text(ordered_value(error)); }

}  // namespace korvanta::desktop
