// The JSON form of the CSV format: its five members in declaration order, the names as their keys.
#pragma once

#include "base/json.hpp"
#include "store/records/csv_format.hpp"
#include "store/records/enum_keys_json.hpp"

namespace korvanta::store {
void to_json(OrderedJson& json, const CsvFormat& format);
}  // namespace korvanta::store

namespace korvanta {
// All five members required, unknown ones skipped, also the array form; the two characters
// strings of exactly one character, the names case-sensitive.
template <>
struct JsonRead<store::CsvFormat> {
  static JsonResult<store::CsvFormat> read(JsonReader& in);
};
}  // namespace korvanta
