// The JSON string literal of a text known to be valid UTF-8: a column's text, checked as it was
// read, is not checked again as the long lists write it (base/json.hpp has the writer of any text).
#pragma once

#include <string>
#include <string_view>

namespace korvanta {

// The bytes append_json_string gives for the same text.
void append_valid_json_string(std::string& out, std::string_view text);

}  // namespace korvanta
