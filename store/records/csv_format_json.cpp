/*
 * Reads and writes the CSV format as JSON. The two single-character members go through a field
 * builder that checks their length, while the enum names and the column list use the general field
 * readers; an error yields no format. Writing turns each enum value into its key.
 */
#include "store/records/csv_format_json.hpp"

#include "base/utf8.hpp"

namespace korvanta {

namespace {

// The returned field holds a reference to target, so target must outlive the read.
JsonField character_field(std::string_view name, std::string& target) {
  return json_field_with(name, JsonPresence::required, [&target](JsonReader& in) -> JsonResult<void> {
    std::string text = TRY(in.read_string("a character"));
    // Characters count, not bytes: "§" passes although UTF-8 gives it two bytes, while an empty
    // text or ";;" is refused.
    if (char_count(text) != 1) {
      return std::unexpected(in.place(json_error::invalid_value(json_found::string(text), "a character")));
    }
    target = std::move(text);
    return {};
  });
}

}  // namespace

JsonResult<store::CsvFormat> JsonRead<store::CsvFormat>::read(JsonReader& in) {
  store::CsvFormat f;
  auto done = in.read_record({"CsvFormat"}, {
                                                character_field("delimiter", f.delimiter),
                                                character_field("decimal_separator", f.decimal_separator),
                                                json_field("date_format", f.date_format),
                                                json_field("encoding", f.encoding),
                                                json_field("columns", f.columns),
                                            });
  if (!done) return std::unexpected(std::move(done).error());
  return f;
}

namespace store {

void to_json(OrderedJson& json, const CsvFormat& format) {
  OrderedJson columns = OrderedJson::array();
  // Columns are written in list order, repeats included.
  for (auto column : format.columns) columns.push_back(key_of(column));
  json = OrderedJson::object();
  json["delimiter"] = format.delimiter;
  json["decimal_separator"] = format.decimal_separator;
  json["date_format"] = key_of(format.date_format);
  json["encoding"] = key_of(format.encoding);
  json["columns"] = std::move(columns);
}

}  // namespace store

}  // namespace korvanta
