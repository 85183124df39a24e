/*
 * Reads an Identifier from a JSON string through the source's string_as step, for both sources.
 */
#include "base/identifier_json.hpp"

namespace korvanta {

template <class S>
typename S::Step JsonGrammar<Identifier>::read(S& in, Identifier& value) {
  // Only JsonReader calls the refusal lambda, after parse_identifier has failed, so error() holds
  // a reason.
  return in.string_as("a formatted UUID string", value, parse_identifier, [](std::string_view text, const auto&) {
    return "UUID parsing failed: " + parse_identifier_reason(text).error();
  });
}

// The template body is visible only here, so each source needs its instantiation.
template JsonReader::Step JsonGrammar<Identifier>::read(JsonReader&, Identifier&);
template JsonCompact::Step JsonGrammar<Identifier>::read(JsonCompact&, Identifier&);

}  // namespace korvanta
