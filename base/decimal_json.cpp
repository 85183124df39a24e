/*
 * Reads a Decimal from a JSON string with Decimal::parse; a refused text is quoted in the message
 * beside the expected form.
 */
#include "base/decimal_json.hpp"

namespace korvanta {

template <class S>
typename S::Step JsonGrammar<Decimal>::read(S& in, Decimal& value) {
  constexpr std::string_view kExpected = "a Decimal type representing a fixed-point number";
  return in.string_as(kExpected, value, Decimal::parse, [&](std::string_view text, const auto&) {
    return json_error::invalid_value(json_found::string(text), kExpected).message;
  });
}

// Instantiated here for both readers, since other sources see only the declaration.
template JsonReader::Step JsonGrammar<Decimal>::read(JsonReader&, Decimal&);
template JsonCompact::Step JsonGrammar<Decimal>::read(JsonCompact&, Decimal&);

}  // namespace korvanta
