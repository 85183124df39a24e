// The German money text of printed documents, reminders and prepared e-mails: "1.234,56 €".
#pragma once

#include <string>

#include "base/money.hpp"

namespace korvanta::core::invoice {

// U+2212 before a negative amount, "." between groups of three digits, "," before the two cent
// digits, then U+0020 and "€". Total over the whole range of an amount; no locale is consulted.
std::string format_money_de(Money amount);

}  // namespace korvanta::core::invoice
