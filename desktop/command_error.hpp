// The one error shape the front end receives from any command, and the mapping of every internal
// error onto it. kind and code are for the program; message is an English diagnostic text.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "base/enum_table.hpp"
#include "base/error.hpp"
#include "core/services/refusal.hpp"
#include "documents/render_pdf.hpp"
#include "store/records/enum_keys.hpp"
#include "store/records/field_table.hpp"

namespace korvanta::desktop {

// The closed set of kinds.
enum class CommandErrorKind : std::uint8_t {
  Validation,
  NotFound,
  Conflict,
  Rule,
  Database,
  Backup,
  Internal,
  Unavailable,
  Io,
  Email,
  Update,
};

inline constexpr auto kCommandErrorKindKeys =
    key_table<CommandErrorKind>("validation", "not_found", "conflict", "rule", "database", "backup", "internal",
                                "unavailable", "io", "email", "update");

// "validation", "not_found", ...
std::string_view kind_text(CommandErrorKind kind);

struct CommandError {
  CommandErrorKind kind;
  std::string code;
  std::string message;
  // The validator's field errors, in its order; empty for every other error.
  FieldErrors fields;

  friend bool operator==(const CommandError&, const CommandError&) = default;
};

// Maps by variant; the message is the error's display text. The database, backup, storage and
// serialisation failures are written to the log at ERROR first; the others are ordinary answers.
CommandError command_error_from_core(CoreError error);

// A service's failure: its CoreError mapped as above, or its refusal as the command error of the
// same kind, code and message, not logged.
CommandError command_error_from_service(core::ServiceError error);

// An error the command layer states itself, in its own words; no field errors, nothing logged.
CommandError command_error(CommandErrorKind kind, std::string_view code, std::string message);

// {kind internal, code "pdf_render_failed", message: the render error's display text}: every command
// that renders a document answers its failure so. Logs nothing.
CommandError pdf_render_error(const documents::RenderError& error);

// Every command body that needs the store answers this while none is open.
CommandError database_unavailable_error();

// Another process holds the database's lock: this one never opens it, nor moves its file.
CommandError database_in_use_error();

// Compact JSON text in declaration order (kind, code, message, fields; field, code), for an error
// embedded in another result.
std::string command_error_text(const CommandError& error);

}  // namespace korvanta::desktop

namespace korvanta::store {

template <>
struct EnumKeys<desktop::CommandErrorKind> {
  static constexpr const auto& keys = desktop::kCommandErrorKindKeys;
};

template <>
struct JsonShape<FieldError> {
  static constexpr std::string_view name = "FieldError";
  static void members(auto& shape) {
    shape.member("field", shape_type<std::string>).member("code", shape_type<std::string>);
  }
};

// A refusal as the page receives it (command_error_json.hpp). The page builds one from any object
// with a kind and a code, so it reads `fields` as none when absent.
template <>
struct JsonShape<desktop::CommandError> {
  static constexpr std::string_view name = "CommandErrorShape";
  static void members(auto& shape) {
    shape.member("kind", shape_type<desktop::CommandErrorKind>)
        .member("code", shape_type<std::string>)
        .member("message", shape_type<std::string>)
        .defaulted("fields", shape_type<FieldErrors>);
  }
};

}  // namespace korvanta::store
