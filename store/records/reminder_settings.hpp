// The reminder settings: for each dunning level the letter text, the fee and the days given for the
// new deadline, as the setting "reminders.settings". Until the first save the German defaults are
// in force; the defaults, the placeholders and the check are core/payments/reminder_settings.hpp.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <tuple>

#include "base/money.hpp"
#include "store/records/field_table.hpp"

namespace korvanta::store {

struct LevelSettings {
  std::string text{};  // with placeholders; 1 to 8000 characters once trimmed
  Money fee = 0;
  std::uint16_t deadline_days = 7;  // 1 to 90
  friend bool operator==(const LevelSettings&, const LevelSettings&) = default;
};

struct ReminderSettings {
  LevelSettings reminder{};
  LevelSettings first{};
  LevelSettings second{};
  friend bool operator==(const ReminderSettings&, const ReminderSettings&) = default;
};

template <>
struct RecordFields<LevelSettings> {
  using T = LevelSettings;
  static constexpr std::string_view name = "LevelSettings";
  static constexpr std::tuple fields{member_field<&T::text>("text"), member_field<&T::fee>("fee"),
                                     member_field<&T::deadline_days>("deadline_days")};
};

template <>
struct RecordFields<ReminderSettings> {
  using T = ReminderSettings;
  static constexpr std::string_view name = "ReminderSettings";
  static constexpr std::tuple fields{member_field<&T::reminder>("reminder"), member_field<&T::first>("first"),
                                     member_field<&T::second>("second")};
};

}  // namespace korvanta::store
