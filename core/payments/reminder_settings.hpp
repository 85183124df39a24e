// The reminder settings: for each dunning level the letter text, the fee and the days given for the
// new deadline, as the setting "reminders.settings". They are what the page offers for a reminder
// request; nothing here applies them, as every request carries its own text, fee and deadline.
// Until the first save the German defaults are in force.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "base/error.hpp"
#include "base/identifier.hpp"
#include "base/json.hpp"
#include "base/money.hpp"
#include "core/services/versioned_value.hpp"
#include "store/records/field_table.hpp"
#include "store/records/record_json.hpp"
#include "store/transaction.hpp"
#include "store/workspace.hpp"

namespace korvanta::core::payments {

inline constexpr std::string_view kReminderSettingsKey = "reminders.settings";
inline constexpr std::string_view kUpdateReminderSettingsAction = "reminder_settings.update";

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


// The letter placeholders with their descriptions, in the order they are filled.
inline constexpr std::array<std::pair<std::string_view, std::string_view>, 13> kReminderPlaceholders{{
    {"{{kunde}}", "Name des Kunden"},
    {"{{rechnungsnummer}}", "Rechnungsnummer"},
    {"{{rechnungsdatum}}", "Rechnungsdatum"},
    {"{{faelligkeitsdatum}}", "Ursprüngliche Fälligkeit"},
    {"{{betrag}}", "Offener Rechnungsbetrag"},
    {"{{gebuehren}}", "Mahngebühren (alle Stufen)"},
    {"{{gesamtbetrag}}", "Offener Betrag inkl. Gebühren"},
    {"{{zahlungsziel}}", "Neues Zahlungsziel"},
    {"{{kontoinhaber}}", "Kontoinhaber"},
    {"{{iban}}", "IBAN"},
    {"{{bic}}", "BIC"},
    {"{{bankname}}", "Bankname"},
    {"{{firmenname}}", "Ihr Firmenname"},
}};

// Fee 0 and 7 days on every level, with the built-in German letters.
const ReminderSettings& default_reminder_settings();

// Every level in order, each text trimmed; per level: text "required", fee "must_not_be_negative",
// deadline_days "out_of_range", text "too_long". All errors of all levels at once.
Result<ReminderSettings> validate_reminder_settings(ReminderSettings settings);

// The stored settings with their version, or the defaults with none.
Result<VersionedValue<ReminderSettings>> load_reminder_settings(store::Transaction& tx,
                                                                const Identifier& organization_id);

// "reminder_settings.update": validated, stored under the expected version (none: only the first
// save). The request holds the settings as sent, untrimmed.
Result<std::uint64_t> reminder_settings_update(store::Transaction& tx, const store::OperationContext& context,
                                               const Identifier& operation_id,
                                               std::optional<std::uint64_t> expected_version,
                                               ReminderSettings settings);

// The read's answer: the settings in force with their version, the defaults beside them and the
// placeholders as [placeholder, description] (its field list below).
struct ReminderSettingsAnswer {
  ReminderSettings settings;
  std::optional<std::uint64_t> version;
  ReminderSettings defaults;
  std::vector<std::pair<std::string, std::string>> placeholders;
};
std::string reminder_settings_answer(const VersionedValue<ReminderSettings>& loaded);

}  // namespace korvanta::core::payments

namespace korvanta::store {
template <>
struct RecordFields<core::payments::LevelSettings> {
  using T = core::payments::LevelSettings;
  static constexpr std::string_view name = "LevelSettings";
  static constexpr std::tuple fields{member_field<&T::text>("text"), member_field<&T::fee>("fee"),
                                     member_field<&T::deadline_days>("deadline_days")};
};

template <>
struct RecordFields<core::payments::ReminderSettings> {
  using T = core::payments::ReminderSettings;
  static constexpr std::string_view name = "ReminderSettings";
  static constexpr std::tuple fields{member_field<&T::reminder>("reminder"), member_field<&T::first>("first"),
                                     member_field<&T::second>("second")};
};

template <>
struct RecordFields<core::payments::ReminderSettingsAnswer> {
  using T = core::payments::ReminderSettingsAnswer;
  static constexpr std::string_view name = "ReminderSettingsAnswer";
  static constexpr std::tuple fields{member_field<&T::settings>("settings"), member_field<&T::version>("version"),
                                     member_field<&T::defaults>("defaults"),
                                     member_field<&T::placeholders>("placeholders")};
};
}  // namespace korvanta::store
