#include "base/date_json.hpp"

namespace korvanta {

bool JsonCompactRead<Date>::read(JsonCompact& in, Date& value) {
  std::string_view text;
  if (!in.string(text)) return false;
  auto parsed = parse_date_kind(text);
  if (!parsed) return false;
  value = *parsed;
  return true;
}

JsonResult<Date> JsonRead<Date>::read(JsonReader& in) { return in.read_string_as("a formatted date string", parse_date); }

}  // namespace korvanta
