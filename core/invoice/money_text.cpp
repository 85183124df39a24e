#include "core/invoice/money_text.hpp"

#include <fmt/format.h>

#include <cstdint>

namespace korvanta::core::invoice {

std::string format_money_de(Money amount) {
  // Through the unsigned magnitude, so the most negative amount has one too.
  const std::uint64_t magnitude =
      amount < 0 ? std::uint64_t{0} - static_cast<std::uint64_t>(amount) : static_cast<std::uint64_t>(amount);
  const std::string digits = std::to_string(magnitude / 100);
  std::string text = amount < 0 ? "\u2212" : "";
  for (std::size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) text.push_back('.');
    text.push_back(digits[i]);
  }
  text += fmt::format(",{:02} \u20ac", magnitude % 100);
  return text;
}

}  // namespace korvanta::core::invoice
