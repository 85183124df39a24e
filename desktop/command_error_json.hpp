// The JSON value of a command's refusal, for the answer that carries it.
#pragma once

#include "base/json.hpp"
#include "desktop/command_error.hpp"

namespace korvanta::desktop {

// The rejection payload: a JSON value whose object keys are sorted (code, fields, kind, message;
// in each field error code, field).
Json command_error_value(const CommandError& error);

}  // namespace korvanta::desktop
