/*
 * Keeps the reminder letters' settings: it builds the German defaults, checks a set of three
 * levels, loads and saves the set as one versioned setting, and writes the answer for a read.
 * Loading falls back to the defaults with an empty version, and that emptiness travels on into the
 * answer, so a reader can tell defaults from a saved set. A save runs the check inside the
 * callback given to the update, and what the check returns, trimmed texts included, is the value
 * handed over for storing.
 */
#include "core/payments/reminder_settings.hpp"

#include "core/services/helpers.hpp"
#include "core/services/operation_frame.hpp"
#include "core/text_rules.hpp"

namespace korvanta::core::payments {

namespace {

// The same figure as the limit on a request's text in reminders.cpp. Raised here alone, it would
// let a text be saved that a request carrying it is then refused for.
constexpr std::size_t kTextLimit = 8000;

// Ends in a comma, after which a German letter goes on in lower case; hence each default body
// starts with a small letter.
constexpr std::string_view kSalutation = "Sehr geehrte Damen und Herren,\n\n";
constexpr std::string_view kClosing =
    "\n\nSollten Sie die Zahlung inzwischen veranlasst haben, betrachten Sie dieses Schreiben bitte als "
    "gegenstandslos.\n\nMit freundlichen Grüßen\n{{firmenname}}";

// Asks for {{betrag}} alone, the open amount without fees, whereas the two later bodies list the
// fees and ask for {{gesamtbetrag}}.
constexpr std::string_view kReminderBody =
    "sicher ist es Ihrer Aufmerksamkeit entgangen: Für unsere Rechnung Nr. {{rechnungsnummer}} vom "
    "{{rechnungsdatum}} konnten wir bis heute keinen Zahlungseingang feststellen. Offen ist noch ein Betrag von "
    "{{betrag}}.\n\n"
    "Bitte überweisen Sie den Betrag bis zum {{zahlungsziel}} auf unser Konto (IBAN {{iban}}) und geben Sie als "
    "Verwendungszweck {{rechnungsnummer}} an.";

constexpr std::string_view kFirstBody =
    "trotz unserer Zahlungserinnerung ist die Rechnung Nr. {{rechnungsnummer}} vom {{rechnungsdatum}} weiterhin "
    "offen.\n\n"
    "Offener Rechnungsbetrag: {{betrag}}\n"
    "Mahngebühren: {{gebuehren}}\n"
    "Gesamtbetrag: {{gesamtbetrag}}\n\n"
    "Bitte überweisen Sie den Gesamtbetrag bis spätestens {{zahlungsziel}} auf unser Konto (IBAN {{iban}}), "
    "Verwendungszweck {{rechnungsnummer}}.";

constexpr std::string_view kSecondBody =
    "trotz unserer bisherigen Schreiben ist die Rechnung Nr. {{rechnungsnummer}} vom {{rechnungsdatum}} weiterhin "
    "offen.\n\n"
    "Offener Rechnungsbetrag: {{betrag}}\n"
    "Mahngebühren: {{gebuehren}}\n"
    "Gesamtbetrag: {{gesamtbetrag}}\n\n"
    "Wir bitten Sie letztmalig, den Gesamtbetrag bis spätestens {{zahlungsziel}} auf unser Konto (IBAN {{iban}}) zu "
    "überweisen, Verwendungszweck {{rechnungsnummer}}.";

// The placeholders stay in the text as they are; they are filled only when a letter is computed.
store::LevelSettings default_level(std::string_view body) {
  std::string text(kSalutation);
  text += body;
  text += kClosing;
  return store::LevelSettings{std::move(text), 0, 7};
}

// The field paths name the level: "first.fee".
struct LevelPaths {
  std::string_view text, fee, deadline_days;
};
constexpr LevelPaths kReminderPaths{"reminder.text", "reminder.fee", "reminder.deadline_days"};
constexpr LevelPaths kFirstPaths{"first.text", "first.fee", "first.deadline_days"};
constexpr LevelPaths kSecondPaths{"second.text", "second.fee", "second.deadline_days"};

// Collects errors without stopping at the first and changes `level` itself, so the caller's
// settings hold the trimmed text afterwards. The length is taken after trimming, unlike in a
// request. A deadline of 1 or 90 days passes, 0 or 91 does not.
void validate_level(FieldErrors& errors, store::LevelSettings& level, const LevelPaths& paths) {
  level.text = std::string(trim_unicode(level.text));
  if (level.text.empty()) push_field_error(errors, paths.text, "required");
  if (level.fee < 0) push_field_error(errors, paths.fee, "must_not_be_negative");
  if (level.deadline_days < 1 || level.deadline_days > 90) push_field_error(errors, paths.deadline_days, "out_of_range");
  check_text_length(errors, paths.text, level.text, kTextLimit);
}

}  // namespace

const store::ReminderSettings& default_reminder_settings() {
  // Built on the first call and kept until the program ends, so the returned reference stays valid
  // for callers that hold on to it.
  static const store::ReminderSettings defaults{default_level(kReminderBody), default_level(kFirstBody),
                                                default_level(kSecondBody)};
  return defaults;
}

Result<store::ReminderSettings> validate_reminder_settings(store::ReminderSettings settings) {
  FieldErrors errors;
  validate_level(errors, settings.reminder, kReminderPaths);
  validate_level(errors, settings.first, kFirstPaths);
  validate_level(errors, settings.second, kSecondPaths);
  // Leaves here with the errors of all three levels; past it, the settings are valid and trimmed.
  TRY(into_validation_result(std::move(errors)));
  return settings;
}

Result<VersionedValue<store::ReminderSettings>> load_reminder_settings(store::Transaction& tx,
                                                                       const Identifier& organization_id) {
  auto stored =
      TRY(load_setting<store::ReminderSettings>(tx, organization_id, kReminderSettingsKey));
  return stored.value_or(VersionedValue<store::ReminderSettings>{default_reminder_settings(), std::nullopt});
}

Result<std::uint64_t> reminder_settings_update(store::Transaction& tx, const store::OperationContext& context,
                                               const Identifier& operation_id,
                                               std::optional<std::uint64_t> expected_version,
                                               store::ReminderSettings settings) {
  // The request's JSON is made from the settings before the update starts, so it keeps them as
  // sent although the callback moves them away. Because of that move, the callback can give the
  // right result only once.
  return update_setting(tx, context, operation_id, kUpdateReminderSettingsAction, expected_version, "settings",
                        Json(OrderedJson(settings)), kReminderSettingsKey, [&]() -> Result<Json> {
                          return Json(OrderedJson(TRY(validate_reminder_settings(std::move(settings)))));
                        });
}

std::string reminder_settings_answer(const VersionedValue<store::ReminderSettings>& loaded) {
  ReminderSettingsAnswer answer{loaded.value, loaded.version, default_reminder_settings(), {}};
  for (const auto& [placeholder, description] : kReminderPlaceholders) {
    answer.placeholders.emplace_back(placeholder, description);
  }
  return to_compact_text(OrderedJson(answer));
}

}  // namespace korvanta::core::payments
