// The rows' declared shapes (store/records/json_shape.hpp) held against what the commands really
// answer, and the values the declared argument shapes take, for the tests that call commands.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "base/json.hpp"
#include "desktop/commands/command_row.hpp"

namespace korvanta::desktop {

// Each place where the value differs from the shape: "at.path: what differs". A text is held to
// what it holds (an identifier, a date, a timestamp, a decimal), a form to exactly its members.
std::vector<std::string> shape_differences(const OrderedJson& shape, const store::ShapeCatalogue& catalogue,
                                           const Json& value);

// The declared answer of the command and the differences of `answer_json` from it; nothing for
// a command the table does not know or an answer that is no JSON.
std::vector<std::string> answer_differences(std::string_view command, std::string_view answer_json);

// A value of the shape as small as it goes: the first key of an enumeration, null for what may
// be null, no elements, each member of a form (those left out when none left out).
Json shape_sample(const OrderedJson& shape, const store::ShapeCatalogue& catalogue);

// The row of a command, or null.
const CommandRow* row_of(std::string_view command);

}  // namespace korvanta::desktop
