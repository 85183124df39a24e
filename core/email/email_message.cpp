/*
 * Brings a message into its normal form and then checks it, gathering the failures into one
 * result. The order matters: the checks run on the trimmed and thinned lists, so blank entries
 * neither satisfy the need for a recipient nor count towards the limit.
 */
#include "core/email/email_message.hpp"

#include "core/email/email_settings.hpp"
#include "core/text_rules.hpp"

namespace korvanta::core {

namespace {

constexpr std::size_t max_recipients = 20;
constexpr std::size_t max_subject_chars = 200;
constexpr std::size_t max_body_chars = 20000;

void normalise_addresses(std::vector<std::string>& addresses) {
  std::vector<std::string> kept;
  for (const auto& address : addresses) {
    std::string trimmed(trim_unicode(address));
    // Compares with the last entry kept, not the last one read: "a", " ", "a" becomes one "a",
    // while "a", "b", "a" stays as three.
    if (trimmed.empty() || (!kept.empty() && kept.back() == trimmed)) continue;
    kept.push_back(std::move(trimmed));
  }
  addresses = std::move(kept);
}

void check_addresses(FieldErrors& errors, std::string_view field, const std::vector<std::string>& addresses) {
  for (const auto& address : addresses) {
    if (!is_valid_email_address(address)) {
      push_field_error(errors, field, "invalid");
      // One error per list is enough, so later bad entries add nothing.
      return;
    }
  }
}

}  // namespace

Result<store::EmailMessageData> validate_email_message(store::EmailMessageData data) {
  normalise_addresses(data.to);
  normalise_addresses(data.cc);
  normalise_addresses(data.bcc);
  data.subject = std::string(trim_unicode(data.subject));

  FieldErrors errors;
  if (data.to.empty()) push_field_error(errors, "to", "required");
  check_addresses(errors, "to", data.to);
  check_addresses(errors, "cc", data.cc);
  check_addresses(errors, "bcc", data.bcc);
  // An address in two lists counts twice: 15 in to, 4 in cc and 2 in bcc make 21 and are refused.
  if (data.to.size() + data.cc.size() + data.bcc.size() > max_recipients) push_field_error(errors, "to", "too_many");
  // A line break would end the subject's header field in the mail.
  if (data.subject.find_first_of("\r\n") != std::string::npos) push_field_error(errors, "subject", "invalid");
  check_text_length(errors, "subject", data.subject, max_subject_chars);
  check_text_length(errors, "body", data.body, max_body_chars);
  TRY(into_validation_result(std::move(errors)));
  return data;
}

}  // namespace korvanta::core
