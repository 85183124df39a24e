/*
 * Picks, checks and fills the subject and body of a document mail. A stored template goes before
 * the built-in one of its kind, and the chosen texts then pass through fill_email_placeholders.
 * Filling is plain text replacement: a placeholder that is not in kEmailPlaceholders stays in the
 * text.
 */
#include "core/email/email_templates.hpp"

#include "core/text_rules.hpp"

namespace korvanta::core {

namespace {

constexpr std::size_t max_subject_chars = 200;
constexpr std::size_t max_body_chars = 20000;

// U+2013 EN DASH between the number and the company.
constexpr std::string_view default_subject = "{dokument} {nummer} \u2013 {firma}";
constexpr std::string_view default_body =
    "Guten Tag {kunde},\n"
    "\n"
    "anbei erhalten Sie {dokument} {nummer} zu Ihrem Fahrzeug {fahrzeug}.\n"
    "\n"
    "Mit freundlichen Grüßen\n"
    "{firma}";

// Goes through the text once and never searches what it has inserted, so a `to` that contains
// `from` cannot make it loop. `from` must not be empty: it would be found at the same position for
// ever.
std::string replace_all(std::string_view text, std::string_view from, std::string_view to) {
  std::string out;
  std::size_t at = 0;
  while (true) {
    const auto found = text.find(from, at);
    if (found == std::string_view::npos) break;
    out.append(text.substr(at, found - at)).append(to);
    at = found + from.size();
  }
  out.append(text.substr(at));
  return out;
}

}  // namespace

store::EmailTemplate default_email_template(store::CaseDocumentKind kind) {
  store::EmailTemplate t{std::string(default_subject), std::string(default_body)};
  // Only the body changes; the subject keeps {dokument}, which is filled later like the others.
  if (kind == store::CaseDocumentKind::upload) t.body = replace_all(t.body, "{dokument}", "das Dokument");
  return t;
}

store::EmailTemplate effective_email_template(const store::EmailTemplates& templates, store::CaseDocumentKind kind) {
  if (auto it = templates.by_kind.find(kind); it != templates.by_kind.end()) return it->second;
  return default_email_template(kind);
}

Result<store::EmailTemplates> validate_email_templates(store::EmailTemplates templates) {
  FieldErrors errors;
  for (auto& [kind, t] : templates.by_kind) {
    t.subject = std::string(trim_unicode(t.subject));
    t.body = std::string(trim_unicode(t.body));
    // The field name carries no kind, so errors from two templates look alike to the caller.
    if (t.subject.find_first_of("\r\n") != std::string::npos) push_field_error(errors, "subject", "invalid");
    check_text_length(errors, "subject", t.subject, max_subject_chars);
    check_text_length(errors, "body", t.body, max_body_chars);
  }
  TRY(into_validation_result(std::move(errors)));
  return templates;
}

std::string fill_email_placeholders(std::string_view text, const EmailPlaceholderValues& values) {
  std::string out(text);
  for (std::size_t i = 0; i < kEmailPlaceholders.size(); ++i) {
    out = replace_all(out, kEmailPlaceholders[i].placeholder, values[i]);
  }
  std::string collapsed;
  collapsed.reserve(out.size());
  for (char c : out) {
    if (c == ' ' && !collapsed.empty() && collapsed.back() == ' ') continue;
    collapsed.push_back(c);
  }
  return collapsed;
}

}  // namespace korvanta::core
