// The JSON value of a command's refusal, for the answer that carries it.
#pragma once

#include <string>

#include "base/json.hpp"
#include "desktop/command_error.hpp"

namespace korvanta::desktop {

// The rejection payload: a JSON value whose object keys are sorted (code, fields, kind, message;
// in each field error code, field).
Json command_error_value(const CommandError& error);

}  // namespace korvanta::desktop

namespace korvanta {

// A refusal inside another answer (the application's status) is written as every refusal is:
// its members in declared order, compact.
template <>
struct JsonText<desktop::CommandError> {
  static void append(std::string& out, const desktop::CommandError& error) { out += desktop::command_error_text(error); }
};

}  // namespace korvanta
