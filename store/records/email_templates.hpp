// The message templates (setting "email.templates"): one subject and body per kind of case
// document. A kind without a stored template uses the built-in default; saving the templates
// without a kind returns that kind to its default. The defaults, the placeholders and the check
// are core/email/email_templates.hpp.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <tuple>

#include "store/records/case_document_kind.hpp"
#include "store/records/field_table.hpp"

namespace korvanta::store {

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
  std::map<CaseDocumentKind, EmailTemplate> by_kind;
  friend bool operator==(const EmailTemplates&, const EmailTemplates&) = default;
};

template <>
struct RecordFields<EmailTemplate> {
  static constexpr std::string_view name = "EmailTemplate";
  static constexpr std::tuple fields{member_field<&EmailTemplate::subject>("subject"),
                                     member_field<&EmailTemplate::body>("body")};
};
template <>
struct RecordFields<EmailTemplates> {
  static constexpr std::string_view name = "EmailTemplates";
  static constexpr std::tuple fields{member_field<&EmailTemplates::by_kind>("by_kind")};
};

}  // namespace korvanta::store
