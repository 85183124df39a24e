#include "base/identifier_json.hpp"

namespace korvanta {

bool JsonCompactRead<Identifier>::read(JsonCompact& in, Identifier& value) {
  return in.string_as(value, parse_identifier);
}

JsonResult<Identifier> JsonRead<Identifier>::read(JsonReader& in) {
  return in.read_string_as("a formatted UUID string", [](std::string_view text) -> Expected<Identifier, std::string> {
    auto id = parse_identifier_reason(text);
    if (!id) return std::unexpected("UUID parsing failed: " + id.error());
    return *id;
  });
}

}  // namespace korvanta
