/*
 * Reads an instant by handing parse_timestamp to the JSON reader's string read.
 */
#include "base/timestamp_json.hpp"

namespace korvanta {

JsonResult<Timestamp> JsonRead<Timestamp>::read(JsonReader& in) {
  return in.read_string_as("an RFC 3339 formatted date and time string", parse_timestamp);
}

}  // namespace korvanta
