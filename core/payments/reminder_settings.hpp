// The rules of the reminder settings (setting "reminders.settings",
// store/records/reminder_settings.hpp). They are what the page offers for a reminder request;
// nothing here applies them, as every request carries its own text, fee and deadline. Until the
// first save the German defaults are in force.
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
#include "base/money.hpp"
#include "core/services/versioned_value.hpp"
#include "store/records/field_table.hpp"
#include "store/records/record_json.hpp"
#include "store/records/reminder_settings.hpp"
#include "store/transaction.hpp"
#include "store/workspace.hpp"

namespace korvanta::core::payments {

inline constexpr std::string_view kReminderSettingsKey = "reminders.settings";
inline constexpr std::string_view kUpdateReminderSettingsAction = "reminder_settings.update";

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
const store::ReminderSettings& default_reminder_settings();

// Every level in order, each text trimmed; per level: text "required", fee "must_not_be_negative",
// deadline_days "out_of_range", text "too_long". All errors of all levels at once.
Result<store::ReminderSettings> validate_reminder_settings(store::ReminderSettings settings);

// The stored settings with their version, or the defaults with none.
Result<VersionedValue<store::ReminderSettings>> load_reminder_settings(store::Transaction& tx,
                                                                       const Identifier& organization_id);

// "reminder_settings.update": validated, stored under the expected version (none: only the first
// save). The request holds the settings as sent, untrimmed.
Result<std::uint64_t> reminder_settings_update(store::Transaction& tx, const store::OperationContext& context,
                                               const Identifier& operation_id,
                                               std::optional<std::uint64_t> expected_version,
                                               store::ReminderSettings settings);

// The read's answer: the settings in force with their version, the defaults beside them and the
// placeholders as [placeholder, description] (its field list below).
struct ReminderSettingsAnswer {
  store::ReminderSettings settings;
  std::optional<std::uint64_t> version;
  store::ReminderSettings defaults;
  std::vector<std::pair<std::string, std::string>> placeholders;
};
std::string reminder_settings_answer(const VersionedValue<store::ReminderSettings>& loaded);

}  // namespace korvanta::core::payments

namespace korvanta::store {
template <>
struct RecordFields<core::payments::ReminderSettingsAnswer> {
  using T = core::payments::ReminderSettingsAnswer;
  static constexpr std::string_view name = "ReminderSettingsAnswer";
  static constexpr std::tuple fields{member_field<&T::settings>("settings"), member_field<&T::version>("version"),
                                     member_field<&T::defaults>("defaults"),
                                     member_field<&T::placeholders>("placeholders")};
};
}  // namespace korvanta::store
