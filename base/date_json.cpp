/*
 * Reads a Date from a JSON string with parse_date_kind, and reports a failure with that error's
 * fixed text.
 */
#include "base/date_json.hpp"

namespace korvanta {

template <class S>
typename S::Step JsonGrammar<Date>::read(S& in, Date& value) {
  return in.string_as("a formatted date string", value, parse_date_kind,
                      [](std::string_view, const auto& failed) { return time_parse_error_text(failed.error()); });
}

// The template's body is only in this source, so both readers are instantiated here.
template JsonReader::Step JsonGrammar<Date>::read(JsonReader&, Date&);
template JsonCompact::Step JsonGrammar<Date>::read(JsonCompact&, Date&);

}  // namespace korvanta
