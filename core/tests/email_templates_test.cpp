/*
 * Covers the mail text from template to finished string: which template applies to a document
 * kind, how edited templates are trimmed and checked, how they pass through JSON, and how
 * placeholders and the document label are worked out. A stored template wins over the built-in one
 * for its kind even when its texts are empty. Stored templates sit in a map keyed by kind, so
 * error lists and JSON output follow the order of the kinds, not that of the input.
 */
#include "core/email/email_templates.hpp"
#include "core/email/prepared_email.hpp"

#include <gtest/gtest.h>

#include <string>

#include "store/records/record_json.hpp"

namespace korvanta::core {
namespace {

using store::CaseDocumentKind;

// Repeats a whole string, which std::string(n, c) cannot do for a character such as ä that takes
// two bytes in UTF-8.
std::string repeated(std::string_view piece, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += piece;
  return out;
}

std::string errors_of(const Result<store::EmailTemplates>& result) {
  return result ? std::string("valid") : result.error().message();
}

TEST(EmailTemplates, TheBuiltInTemplateIsTheSameForEveryKindButUpload) {
  const std::string subject = "{dokument} {nummer} \xE2\x80\x93 {firma}";
  // Bytes are counted, not characters: 10 + 1 + 8 + 1 + 3 + 1 + 7 = 31, where the 3 is the en dash
  // in UTF-8.
  EXPECT_EQ(subject.size(), 31u);
  // The literal is split before "en" because a hex escape takes in every hex digit that follows
  // it, and e is one.
  const std::string body =
      "Guten Tag {kunde},\n\nanbei erhalten Sie {dokument} {nummer} zu Ihrem Fahrzeug {fahrzeug}.\n\n"
      "Mit freundlichen Gr\xC3\xBC\xC3\x9F"
      "en\n{firma}";
  for (auto kind : all_enumerators<store::CaseDocumentKind>) {
    const store::EmailTemplate t = default_email_template(kind);
    EXPECT_EQ(t.subject, subject);
    if (kind == CaseDocumentKind::upload) {
      EXPECT_EQ(t.body, "Guten Tag {kunde},\n\nanbei erhalten Sie das Dokument {nummer} zu Ihrem Fahrzeug "
                        "{fahrzeug}.\n\nMit freundlichen Gr\xC3\xBC\xC3\x9F"
                        "en\n{firma}");
    } else {
      EXPECT_EQ(t.body, body);
    }
  }
}

TEST(EmailTemplates, AStoredTemplateIsUsedAsItIsAndOnlyForItsKind) {
  store::EmailTemplates stored;
  stored.by_kind[CaseDocumentKind::invoice] = {"", ""};
  // The extra parentheses keep the preprocessor from splitting the macro argument at the comma
  // inside the braces.
  EXPECT_EQ(effective_email_template(stored, CaseDocumentKind::invoice), (store::EmailTemplate{"", ""}));
  EXPECT_EQ(effective_email_template(stored, CaseDocumentKind::estimate),
            default_email_template(CaseDocumentKind::estimate));
}

TEST(EmailTemplates, ValidationTrimsAndReportsEveryKindInKindOrder) {
  struct Case {
    const char* name;
    std::map<CaseDocumentKind, store::EmailTemplate> by_kind;
    std::string errors;
  };
  // The 20,000 umlauts take 40,000 bytes and still pass, so the body limit counts characters. In
  // the last case the upload entry is written first, yet the estimate's error leads, as the map
  // sorts by kind; the messages do not name the kind.
  const Case cases[] = {
      {"a subject of 200 and a body of 20,000 umlauts",
       {{CaseDocumentKind::invoice, {std::string(200, 's'), repeated("ä", 20000)}}}, "valid"},
      {"a subject of 201", {{CaseDocumentKind::invoice, {std::string(201, 's'), ""}}}, "subject: too_long"},
      {"a body of 20,001", {{CaseDocumentKind::invoice, {"", repeated("ä", 20001)}}}, "body: too_long"},
      {"a line feed inside", {{CaseDocumentKind::invoice, {"a\nb", ""}}}, "subject: invalid"},
      {"a carriage return in 201", {{CaseDocumentKind::invoice, {"a\r" + std::string(199, 's'), ""}}},
       "subject: invalid, subject: too_long"},
      {"two kinds, in kind order",
       {{CaseDocumentKind::upload, {"x\ny", ""}}, {CaseDocumentKind::estimate, {std::string(201, 's'), ""}}},
       "subject: too_long, subject: invalid"},
  };
  for (const auto& c : cases) EXPECT_EQ(errors_of(validate_email_templates({c.by_kind})), c.errors == "valid" ? c.errors : "validation failed: " + c.errors) << c.name;

  store::EmailTemplates padded;
  // The line feed after {nummer} is accepted because trimming comes before the check for line
  // breaks, while the empty line between the two body lines is kept.
  padded.by_kind[CaseDocumentKind::estimate] = {" \tKostenvoranschlag {nummer}\n", "\n Zeile 1\n\nZeile 2 \n"};
  const auto valid = validate_email_templates(padded);
  ASSERT_TRUE(valid.has_value());
  EXPECT_EQ(valid->by_kind.at(CaseDocumentKind::estimate),
            (store::EmailTemplate{"Kostenvoranschlag {nummer}", "Zeile 1\n\nZeile 2"}));
}

TEST(EmailTemplates, JsonKeepsKindOrderAndRefusesAnUnknownKind) {
  auto read = from_json_text<store::EmailTemplates>(
      R"({"by_kind":{"upload":{"subject":"U","body":"u","x":1},"estimate":{"subject":"E","body":"e"}}})");
  ASSERT_TRUE(read.has_value()) << read.error().text();
  EXPECT_EQ(to_compact_text(OrderedJson(*read)),
            R"({"by_kind":{"estimate":{"subject":"E","body":"e"},"upload":{"subject":"U","body":"u"}}})");
  EXPECT_EQ(to_compact_text(OrderedJson(store::EmailTemplates{})), R"({"by_kind":{}})");

  const std::pair<std::string_view, std::string_view> refused[] = {
      {R"({"by_kind":{"rechnung":{"subject":"","body":""}}})",
       "unknown variant `rechnung`, expected one of `estimate`, `repair_order`, `invoice`, `cancellation`, "
       "`photo_report`, `acceptance`, `handover`, `reminder`, `upload`"},
      {R"({"by_kind":{"invoice":{"subject":""}}})", "missing field `body`"},
      {R"({"by_kind":{"invoice":{"subject":1,"body":""}}})", "invalid type: integer `1`, expected a string"},
      {R"({})", "missing field `by_kind`"},
  };
  for (const auto& [text, message] : refused) {
    auto result = from_json_text<store::EmailTemplates>(text);
    ASSERT_FALSE(result.has_value()) << text;
    EXPECT_EQ(result.error().message, message) << text;
  }
}

TEST(EmailPlaceholders, AreReplacedInOrderThenBlankRunsShrink) {
  // The first value contains {firma} itself. Placeholders are replaced one after another, so the
  // text put in for {kunde} is still searched for the later {firma} and ends as "Kunde Dellen
  // GmbH". The empty number leaves two blanks before the dash, which then shrink to one. Tabs,
  // line feeds and unknown or unclosed placeholders stay, and a run of blanks at either end
  // shrinks to one instead of vanishing.
  const EmailPlaceholderValues values = {"Kunde {firma}", "Rechnung", "", "A-7", "VW Golf B-XY 1", "Dellen GmbH"};
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"{dokument} {nummer} \xE2\x80\x93 {firma}", "Rechnung \xE2\x80\x93 Dellen GmbH"},
      {"Guten Tag {kunde},", "Guten Tag Kunde Dellen GmbH,"},
      {"{auftrag}{auftrag} {fahrzeug}", "A-7A-7 VW Golf B-XY 1"},
      {"drei   Blanks", "drei Blanks"},
      {"Blank \n Zeile", "Blank \n Zeile"},
      {"Tab\t\tbleibt", "Tab\t\tbleibt"},
      {"{Kunde} {unbekannt} {kunde", "{Kunde} {unbekannt} {kunde"},
      {"  vorne und hinten  ", " vorne und hinten "},
  };
  for (const auto& [text, filled] : cases) EXPECT_EQ(fill_email_placeholders(text, values), filled) << text;
}

// A reminder letter has no label of its own: its title names it, without the number it ends with.
TEST(EmailDocumentLabel, IsTheKindsLabelOrTheReminderTitleWithoutItsTrailingNumbers) {
  struct Case {
    CaseDocumentKind kind;
    std::string_view title;
    std::string_view number;
    std::string_view label;
  };
  // The number is stripped before blanks are trimmed: "Mahnung RE-7RE-7" loses both numbers, but
  // with a blank after them the title does not end in the number and keeps both. An empty number
  // strips nothing, and a title that is only the number leaves an empty label.
  const Case cases[] = {
      {CaseDocumentKind::invoice, "Rechnung RE-7", "RE-7", "Rechnung"},
      {CaseDocumentKind::upload, "Foto.pdf", "A-1", "Datei"},
      {CaseDocumentKind::handover, "x", "", "Übergabeprotokoll"},
      {CaseDocumentKind::reminder, " 2. Mahnung RE-7", "RE-7", "2. Mahnung"},
      {CaseDocumentKind::reminder, "Mahnung RE-7RE-7 ", "RE-7", "Mahnung RE-7RE-7"},
      {CaseDocumentKind::reminder, "Mahnung RE-7RE-7", "RE-7", "Mahnung"},
      {CaseDocumentKind::reminder, "Mahnung RE-7 zu RE-8", "RE-7", "Mahnung RE-7 zu RE-8"},
      {CaseDocumentKind::reminder, " RE-7", "RE-7", ""},
      {CaseDocumentKind::reminder, "\u00a0Mahnung\u2003", "", "Mahnung"},
  };
  for (const auto& c : cases) {
    store::CaseDocument document;
    document.kind = c.kind;
    document.title = c.title;
    EXPECT_EQ(email_document_label(document, c.number), c.label) << c.title;
  }
}

}  // namespace
}  // namespace korvanta::core
