#include "base/date_json.hpp"

namespace korvanta {

bool JsonCompactRead<Date>::read(JsonCompact& in, Date& value) { return in.string_as(value, parse_date_kind); }

JsonResult<Date> JsonRead<Date>::read(JsonReader& in) { return in.read_string_as("a formatted date string", parse_date); }

}  // namespace korvanta
