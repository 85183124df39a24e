// What the reminders make of a letter's level: its German title and the highest of those sent. The
// letter data itself is stored with the reminder (store/records/payment_reminder.hpp); its
// computation lives with the reminders, and the letter reads it as it is.
#pragma once

#include <concepts>
#include <optional>
#include <ranges>
#include <string_view>

#include "base/enum_table.hpp"
#include "store/records/enum_keys.hpp"
#include "store/records/payment_reminder.hpp"

namespace korvanta::core::payments {

// The level's German name: the letter's title and its case document's.
inline constexpr auto kReminderLevelTitles = text_table<store::ReminderLevel>("Zahlungserinnerung", "1. Mahnung", "2. Mahnung");

constexpr std::string_view reminder_level_key(store::ReminderLevel level) { return store::enum_key(store::kReminderLevelKeys, level); }
constexpr std::string_view reminder_level_title(store::ReminderLevel level) {
  return store::enum_key(kReminderLevelTitles, level);
}

// The highest of the levels sent on an invoice, none before the first letter. The levels follow
// one another, but the highest is taken rather than the latest, so that nothing ever shows or
// dunns less than was sent.
template <std::ranges::input_range Levels>
  requires std::same_as<std::ranges::range_value_t<Levels>, store::ReminderLevel>
std::optional<store::ReminderLevel> highest_reminder_level(Levels&& levels) {
  std::optional<store::ReminderLevel> highest;
  for (const store::ReminderLevel level : levels) {
    if (!highest || level > *highest) highest = level;
  }
  return highest;
}

}  // namespace korvanta::core::payments
