// The letter data of one payment reminder: what the letter prints, computed and validated before
// it is written, and kept unchanged with the stored reminder. Its JSON forms and its computation
// live with the reminders; the letter reads it as it is.
#pragma once

#include <array>
#include <cstdint>
#include <concepts>
#include <optional>
#include <ranges>
#include <string>
#include <string_view>

#include "base/date.hpp"
#include "base/enum_table.hpp"
#include "base/money.hpp"
#include "store/records/enum_keys.hpp"

namespace korvanta::core::payments {

// The dunning levels in their order; there is none after the second.
enum class ReminderLevel : std::uint8_t { reminder, first, second };

inline constexpr auto kReminderLevelKeys = key_table<ReminderLevel>("reminder", "first", "second");
// The level's German name: the letter's title and its case document's.
inline constexpr auto kReminderLevelTitles = text_table<ReminderLevel>("Zahlungserinnerung", "1. Mahnung", "2. Mahnung");

constexpr std::string_view reminder_level_key(ReminderLevel level) { return store::enum_key(kReminderLevelKeys, level); }
constexpr std::string_view reminder_level_title(ReminderLevel level) {
  return store::enum_key(kReminderLevelTitles, level);
}

// The highest of the levels sent on an invoice, none before the first letter. The levels follow
// one another, but the highest is taken rather than the latest, so that nothing ever shows or
// dunns less than was sent.
template <std::ranges::input_range Levels>
  requires std::same_as<std::ranges::range_value_t<Levels>, ReminderLevel>
std::optional<ReminderLevel> highest_reminder_level(Levels&& levels) {
  std::optional<ReminderLevel> highest;
  for (const ReminderLevel level : levels) {
    if (!highest || level > *highest) highest = level;
  }
  return highest;
}

// Fields in their written order; amounts in cents.
struct ReminderData {
  ReminderLevel level = ReminderLevel::reminder;
  Date reminder_date{};
  Date deadline{};  // the new payment deadline
  std::string invoice_number{};
  Date invoice_date{};
  std::optional<Date> invoice_due_date{};  // as fixed at issue; none when the invoice had none
  std::string recipient_name{};
  Money invoice_gross = 0;
  Money paid = 0;  // the payments recorded on the invoice
  Money outstanding = 0;
  Money previous_fees = 0;  // of the reminders issued before this one
  Money fee = 0;
  Money total = 0;  // outstanding, previous fees and this fee together
  std::string text{};  // as printed, its placeholders filled
  friend bool operator==(const ReminderData&, const ReminderData&) = default;
};

}  // namespace korvanta::core::payments
