// The message templates (setting "email.templates"): one subject and body per kind of case
// document, with the placeholders a proposal fills. A kind without a stored template uses the
// built-in default; saving the templates without a kind returns that kind to its default.
#pragma once

#include <array>
#include <map>
#include <string>
#include <string_view>

#include "base/error.hpp"
#include "store/records/case_document_kind.hpp"
#include "store/records/field_table.hpp"

namespace korvanta::core {

inline constexpr std::string_view kEmailTemplatesKey = "email.templates";
inline constexpr std::string_view kUpdateEmailTemplatesAction = "email_templates.update";

struct EmailTemplate {
  // One line, at most 200 characters.
  std::string subject;
  // At most 20,000 characters.
  std::string body;
  friend bool operator==(const EmailTemplate&, const EmailTemplate&) = default;
};

// JSON: {"by_kind": {"estimate": {"subject": …, "body": …}, …}}; a key that is no kind is refused
// by name, both texts of a template are required.
struct EmailTemplates {
  // Ordered by the kinds' declaration order, which is also the key order of the JSON object.
  std::map<store::CaseDocumentKind, EmailTemplate> by_kind;
  friend bool operator==(const EmailTemplates&, const EmailTemplates&) = default;
};

struct EmailPlaceholder {
  std::string_view placeholder;
  std::string_view description;
};

// The placeholders a proposal fills, in the order they are shown and replaced.
inline constexpr std::array<EmailPlaceholder, 6> kEmailPlaceholders{{
    {"{kunde}", "Name des Kunden"},
    {"{dokument}", "Dokumentart, z. B. Kostenvoranschlag"},
    {"{nummer}", "Rechnungs- bzw. Auftragsnummer"},
    {"{auftrag}", "Auftragsnummer"},
    {"{fahrzeug}", "Fahrzeug (Marke, Modell, Kennzeichen)"},
    {"{firma}", "Ihr Firmenname"},
}};

// The built-in template: the same subject for every kind; for "upload" the body says "das
// Dokument" where the others name the document's kind.
EmailTemplate default_email_template(store::CaseDocumentKind kind);

// The stored template of the kind, used as it is (also when empty), else the built-in one.
EmailTemplate effective_email_template(const EmailTemplates& templates, store::CaseDocumentKind kind);

// The templates with subject and body trimmed when every one passes, else the validation error
// with the errors of all kinds in kind order: "subject" "invalid" (a line break), "subject"
// "too_long", "body" "too_long".
Result<EmailTemplates> validate_email_templates(EmailTemplates templates);

// The values of kEmailPlaceholders, in the same order.
using EmailPlaceholderValues = std::array<std::string, kEmailPlaceholders.size()>;

// Each placeholder in order replaced everywhere in the text so far by its value (so placeholder
// text a value brings in is replaced by a later one), then every run of blanks (U+0020) shrunk to
// one; other white space stays and nothing is trimmed.
std::string fill_email_placeholders(std::string_view text, const EmailPlaceholderValues& values);

}  // namespace korvanta::core

namespace korvanta::store {
template <>
struct RecordFields<core::EmailTemplate> {
  static constexpr std::string_view name = "EmailTemplate";
  static constexpr std::tuple fields{member_field<&core::EmailTemplate::subject>("subject"),
                                     member_field<&core::EmailTemplate::body>("body")};
};
template <>
struct RecordFields<core::EmailTemplates> {
  static constexpr std::string_view name = "EmailTemplates";
  static constexpr std::tuple fields{member_field<&core::EmailTemplates::by_kind>("by_kind")};
};
}  // namespace korvanta::store
