// The rules of the message templates (setting "email.templates", store/records/email_templates.hpp):
// the placeholders a proposal fills, the built-in default of each kind and the check.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "base/error.hpp"
#include "store/records/email_templates.hpp"

namespace korvanta::core {

inline constexpr std::string_view kEmailTemplatesKey = "email.templates";
inline constexpr std::string_view kUpdateEmailTemplatesAction = "email_templates.update";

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
store::EmailTemplate default_email_template(store::CaseDocumentKind kind);

// The stored template of the kind, used as it is (also when empty), else the built-in one.
store::EmailTemplate effective_email_template(const store::EmailTemplates& templates, store::CaseDocumentKind kind);

// The templates with subject and body trimmed when every one passes, else the validation error
// with the errors of all kinds in kind order: "subject" "invalid" (a line break), "subject"
// "too_long", "body" "too_long".
Result<store::EmailTemplates> validate_email_templates(store::EmailTemplates templates);

// The values of kEmailPlaceholders, in the same order.
using EmailPlaceholderValues = std::array<std::string, kEmailPlaceholders.size()>;

// Each placeholder in order replaced everywhere in the text so far by its value (so placeholder
// text a value brings in is replaced by a later one), then every run of blanks (U+0020) shrunk to
// one; other white space stays and nothing is trimmed.
std::string fill_email_placeholders(std::string_view text, const EmailPlaceholderValues& values);

}  // namespace korvanta::core
