// One line of an invoice draft: what is billed, how much of it, at which price and under which
// tax code. The estimate lines of a calculation produce these too.
#pragma once

#include <optional>
#include <span>
#include <string>

#include "base/decimal.hpp"
#include "base/json.hpp"
#include "base/money.hpp"

namespace korvanta::core::invoice {

struct DraftLine {
  std::string description{};
  Decimal quantity{};
  std::optional<std::string> unit{};
  Money unit_price = 0;
  Decimal discount_percent{};
  // Names a configured tax code byte for byte.
  std::string tax_code{};
  friend bool operator==(const DraftLine&, const DraftLine&) = default;
};

// The six keys in declaration order, a missing unit as null; `Json(...)` of it is the value form.
OrderedJson write_draft_line(const DraftLine& line);
OrderedJson write_draft_lines(std::span<const DraftLine> lines);
// Decimals only as strings, the price only as a whole JSON integer; `unit` may be missing or null.
// The array of the six values reads as well.
JsonResult<DraftLine> read_draft_line(JsonReader& in);

// Lets a draft's lines stand in any JSON value: the line form above.
template <class BasicJson>
void to_json(BasicJson& json, const DraftLine& line) {
  json = BasicJson(write_draft_line(line));
}

}  // namespace korvanta::core::invoice

namespace korvanta {
template <>
struct JsonRead<core::invoice::DraftLine> {
  static JsonResult<core::invoice::DraftLine> read(JsonReader& in) { return core::invoice::read_draft_line(in); }
};
}  // namespace korvanta
