// The reminder settings: the built-in letters byte for byte, the checks level by level, the stored
// value and the versions of the save.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <string>

#include "core/payments/reminder_settings.hpp"
#include "core/tests/frame_fixture.hpp"
#include "core/tests/master_data_support.hpp"

namespace korvanta::core::payments {
namespace {

using testing::field_errors_of;
using testing::repeated;

// Fixes the wording and limits of the reminder letters and the way a save is versioned and stored.
// Defaults and checks are plain functions and are tested without a database, the checks by
// altering one copy of the defaults per case. The fixture then saves and loads through
// transactions: loading falls back to the defaults until something is saved, and a save needs an
// operation id and the version the caller last saw. Two JSON forms matter, the sorted one in the
// database and the one in declared order in the answer.
constexpr std::string_view kClosing =
    "Sollten Sie die Zahlung inzwischen veranlasst haben, betrachten Sie dieses Schreiben bitte als "
    "gegenstandslos.\n\nMit freundlichen Grüßen\n{{firmenname}}";

TEST(ReminderSettingsDefaults, TheLettersAreTheseBytesAndPassTheirOwnChecks) {
  const store::ReminderSettings& d = default_reminder_settings();
  // fmt halves the braces, so {{{{betrag}}}} in the format string stands for {{betrag}} in the
  // letter. The closing is passed as an argument and is not scanned for placeholders, which is why
  // its {{firmenname}} is written with two braces only.
  EXPECT_EQ(d.reminder.text,
            fmt::format("Sehr geehrte Damen und Herren,\n\n"
                        "sicher ist es Ihrer Aufmerksamkeit entgangen: Für unsere Rechnung Nr. {{{{rechnungsnummer}}}} "
                        "vom {{{{rechnungsdatum}}}} konnten wir bis heute keinen Zahlungseingang feststellen. Offen ist "
                        "noch ein Betrag von {{{{betrag}}}}.\n\n"
                        "Bitte überweisen Sie den Betrag bis zum {{{{zahlungsziel}}}} auf unser Konto (IBAN {{{{iban}}}}) "
                        "und geben Sie als Verwendungszweck {{{{rechnungsnummer}}}} an.\n\n{}",
                        kClosing));
  EXPECT_EQ(d.first.text,
            fmt::format("Sehr geehrte Damen und Herren,\n\n"
                        "trotz unserer Zahlungserinnerung ist die Rechnung Nr. {{{{rechnungsnummer}}}} vom "
                        "{{{{rechnungsdatum}}}} weiterhin offen.\n\n"
                        "Offener Rechnungsbetrag: {{{{betrag}}}}\nMahngebühren: {{{{gebuehren}}}}\n"
                        "Gesamtbetrag: {{{{gesamtbetrag}}}}\n\n"
                        "Bitte überweisen Sie den Gesamtbetrag bis spätestens {{{{zahlungsziel}}}} auf unser Konto "
                        "(IBAN {{{{iban}}}}), Verwendungszweck {{{{rechnungsnummer}}}}.\n\n{}",
                        kClosing));
  EXPECT_EQ(d.second.text,
            fmt::format("Sehr geehrte Damen und Herren,\n\n"
                        "trotz unserer bisherigen Schreiben ist die Rechnung Nr. {{{{rechnungsnummer}}}} vom "
                        "{{{{rechnungsdatum}}}} weiterhin offen.\n\n"
                        "Offener Rechnungsbetrag: {{{{betrag}}}}\nMahngebühren: {{{{gebuehren}}}}\n"
                        "Gesamtbetrag: {{{{gesamtbetrag}}}}\n\n"
                        "Wir bitten Sie letztmalig, den Gesamtbetrag bis spätestens {{{{zahlungsziel}}}} auf unser "
                        "Konto (IBAN {{{{iban}}}}) zu überweisen, Verwendungszweck {{{{rechnungsnummer}}}}.\n\n{}",
                        kClosing));
  for (const store::LevelSettings* level : {&d.reminder, &d.first, &d.second}) {
    EXPECT_EQ(level->fee, 0);
    EXPECT_EQ(level->deadline_days, 7);
  }
  // Validation returns the trimmed settings, so equality also shows that the built-in texts have
  // no blanks or line feeds at their ends.
  EXPECT_EQ(validate_reminder_settings(d).value(), d);
}

TEST(ReminderSettingsChecks, EveryLevelIsCheckedInOrderAndTextsAreTrimmed) {
  // Each case starts from a fresh copy of the valid defaults, so the errors reported come only
  // from what the case changes.
  const auto with = [](auto change) {
    store::ReminderSettings s = default_reminder_settings();
    change(s);
    return s;
  };
  struct Case {
    const char* name;
    store::ReminderSettings settings;
    FieldErrors errors;
  };
  // Text is trimmed first and then measured in characters: 8000 ä pass although they take 16000
  // bytes in UTF-8, and 8000 letters with a line feed and two blanks around them pass as well.
  // Days may run from 1 to 90, both ends included. Error names carry the level as a prefix, and
  // errors from several levels are collected in one result.
  const Case cases[] = {
      {"blanks and line feeds only", with([](store::ReminderSettings& s) { s.first.text = " \n\t\n "; }),
       {{"first.text", "required"}}},
      {"8000 umlauts", with([](store::ReminderSettings& s) { s.second.text = repeated("ä", 8000); }), {}},
      {"8001 characters", with([](store::ReminderSettings& s) { s.second.text = repeated("a", 8001); }),
       {{"second.text", "too_long"}}},
      {"8000 and blanks around", with([](store::ReminderSettings& s) { s.reminder.text = "\n " + repeated("a", 8000) + " "; }),
       {}},
      {"days 0", with([](store::ReminderSettings& s) { s.reminder.deadline_days = 0; }), {{"reminder.deadline_days", "out_of_range"}}},
      {"days 1 and 90", with([](store::ReminderSettings& s) { s.first.deadline_days = 1; s.second.deadline_days = 90; }), {}},
      {"days 91", with([](store::ReminderSettings& s) { s.first.deadline_days = 91; }), {{"first.deadline_days", "out_of_range"}}},
      {"fee -1", with([](store::ReminderSettings& s) { s.second.fee = -1; }), {{"second.fee", "must_not_be_negative"}}},
      {"two levels",
       with([](store::ReminderSettings& s) {
         s.reminder.text = "";
         s.second.deadline_days = 0;
       }),
       {{"reminder.text", "required"}, {"second.deadline_days", "out_of_range"}}},
      {"one level, all four",
       with([](store::ReminderSettings& s) {
         // The members are text, fee and days. The 8001 blanks trim to nothing, so the text is
         // reported as missing and not as too long.
         s.first = {repeated(" ", 8001), -5, 0};
       }),
       {{"first.text", "required"}, {"first.fee", "must_not_be_negative"}, {"first.deadline_days", "out_of_range"}}},
  };
  for (const auto& c : cases) EXPECT_EQ(field_errors_of(validate_reminder_settings(c.settings)), c.errors) << c.name;
  // Trimming touches only the ends; the double blanks inside the line stay.
  EXPECT_EQ(validate_reminder_settings(with([](store::ReminderSettings& s) { s.first.text = "\n Zeile  mit  Abstand \n"; }))
                ->first.text,
            "Zeile  mit  Abstand");
}

class ReminderSettingsSaves : public ::testing::Test {
 protected:
  // The expected version is empty when the caller has seen no saved settings. On success the
  // result is the new version.
  Result<std::uint64_t> save(const Identifier& op, std::optional<std::uint64_t> expected, store::ReminderSettings settings) {
    return testing::in_write_transaction(db, [&](store::Transaction& tx) {
      return reminder_settings_update(tx, db.context(), op, expected, std::move(settings));
    });
  }
  // Gives the answer text or, on failure, the error message, so a failed load shows its reason in
  // the comparison.
  std::string loaded() {
    auto value = store::read_transaction(db.store(), [&](store::Transaction& tx) {
      return load_reminder_settings(tx, db.context().organization_id);
    });
    return value ? reminder_settings_answer(*value) : value.error().message();
  }
  testing::FrameDatabase db;
};

// Folds version and error into one text, so a single comparison covers success and refusal alike.
std::string outcome(const Result<std::uint64_t>& result) {
  return result ? std::to_string(*result) : result.error().message();
}

TEST_F(ReminderSettingsSaves, VersionsFollowTheSettingsRuleAndTheValueIsStoredTrimmedAndSorted) {
  // With nothing saved, the same default text must appear twice, as the settings and as the
  // defaults, and the version is null rather than 0.
  const std::string defaults_text = to_compact_text(OrderedJson(default_reminder_settings()));
  EXPECT_TRUE(loaded().starts_with(fmt::format(R"({{"settings":{},"version":null,"defaults":{},"placeholders":)",
                                               defaults_text, defaults_text)));

  store::ReminderSettings mine = default_reminder_settings();
  // The blanks in front and the line feed at the end are there to show that the stored value is
  // the trimmed one.
  mine.first = {"  Mahnung {{kunde}}\n", 500, 10};
  const Identifier first = new_id();
  const std::string conflict = "setting reminders.settings was modified concurrently ";
  // Nothing is stored yet, which the check treats as version 0, so expecting 1 is a conflict.
  EXPECT_EQ(outcome(save(new_id(), 1, mine)), conflict + "(expected version 1, current version 0)");
  EXPECT_EQ(outcome(save(first, std::nullopt, mine)), "1");
  // An empty expectation counts as version 0. It was right for the first save and conflicts now
  // that version 1 exists.
  EXPECT_EQ(outcome(save(new_id(), std::nullopt, mine)), conflict + "(expected version 0, current version 1)");
  // The same value saved under a new operation is still a write and raises the version.
  EXPECT_EQ(outcome(save(new_id(), 1, mine)), "2");

  const auto before = db.frame_rows();
  // The replay answers 1, the version this operation produced, although the current one is already
  // 2.
  EXPECT_EQ(outcome(save(first, std::nullopt, mine)), "1");
  store::ReminderSettings changed = mine;
  // One differing fee makes it another request, and the used operation id refuses it.
  changed.first.fee = 600;
  EXPECT_EQ(outcome(save(first, std::nullopt, changed)),
            fmt::format("operation {} was already applied with a different request", uuid_string(first)));
  store::ReminderSettings invalid = mine;
  invalid.reminder.text = " ";
  invalid.second.deadline_days = 0;
  // The expected version 2 is right, so the refusal comes from the checks, which report errors of
  // two levels at once.
  EXPECT_EQ(outcome(save(new_id(), 2, invalid)),
            "validation failed: reminder.text: required, second.deadline_days: out_of_range");
  // Replay, conflicting request and invalid settings must all have left the counted rows as they
  // were.
  EXPECT_EQ(db.frame_rows(), before);

  const std::string stored = db.text("SELECT value FROM organization_setting WHERE key = 'reminders.settings'");
  // The stored form sorts its members by name: first before reminder, and deadline_days, fee, text
  // within a level.
  EXPECT_TRUE(stored.starts_with(R"({"first":{"deadline_days":10,"fee":500,"text":"Mahnung {{kunde}}"},"reminder":{"deadline_days":7,)"))
      << stored;
  // The answer keeps the declared order instead: reminder comes first, and text stands before fee
  // and deadline_days.
  EXPECT_TRUE(loaded().starts_with(R"({"settings":{"reminder":{"text":"Sehr geehrte)")) << loaded();
  EXPECT_NE(loaded().find(R"("first":{"text":"Mahnung {{kunde}}","fee":500,"deadline_days":10})"), std::string::npos);
  EXPECT_NE(loaded().find(R"(,"version":2,"defaults":)"), std::string::npos);
}

TEST_F(ReminderSettingsSaves, ThePlaceholdersAreAnsweredAsPairsInTheirOrder) {
  const std::string answer = loaded();
  // The raw strings need the x delimiter because the text itself contains a closing parenthesis
  // followed by a quote, as after "alle Stufen", which would end a plain raw string. Matching the
  // end of the answer also shows that the placeholders are its last member.
  EXPECT_TRUE(answer.ends_with(
      R"x("placeholders":[["{{kunde}}","Name des Kunden"],["{{rechnungsnummer}}","Rechnungsnummer"],)x"
      R"x(["{{rechnungsdatum}}","Rechnungsdatum"],["{{faelligkeitsdatum}}","Ursprüngliche Fälligkeit"],)x"
      R"x(["{{betrag}}","Offener Rechnungsbetrag"],["{{gebuehren}}","Mahngebühren (alle Stufen)"],)x"
      R"x(["{{gesamtbetrag}}","Offener Betrag inkl. Gebühren"],["{{zahlungsziel}}","Neues Zahlungsziel"],)x"
      R"x(["{{kontoinhaber}}","Kontoinhaber"],["{{iban}}","IBAN"],["{{bic}}","BIC"],["{{bankname}}","Bankname"],)x"
      R"x(["{{firmenname}}","Ihr Firmenname"]]})x"))
      << answer;
}

}  // namespace
}  // namespace korvanta::core::payments
