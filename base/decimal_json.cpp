#include "base/decimal_json.hpp"

namespace korvanta {

bool JsonCompactRead<Decimal>::read(JsonCompact& in, Decimal& value) {
  return in.string_as(value, [](std::string_view text) { return Decimal::parse(text); });
}

JsonResult<Decimal> read_decimal(JsonReader& in) {
  constexpr std::string_view kExpected = "a Decimal type representing a fixed-point number";
  return in.read_string_as(kExpected, [&](std::string_view text) -> Expected<Decimal, std::string> {
    if (auto value = Decimal::parse(text)) return *value;
    return std::unexpected(json_error::invalid_value(json_found::string(text), kExpected).message);
  });
}

}  // namespace korvanta
