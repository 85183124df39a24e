#include "base/date_json.hpp"

namespace korvanta {

JsonResult<Date> JsonRead<Date>::read(JsonReader& in) { return in.read_string_as("a formatted date string", parse_date); }

}  // namespace korvanta
