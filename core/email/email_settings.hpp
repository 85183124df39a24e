// The rules of the workshop's SMTP account (setting "email.settings", store/records/email_settings.hpp):
// the address rule and the check before the account is stored.
#pragma once

#include <string_view>

#include "base/error.hpp"
#include "store/records/email_settings.hpp"

namespace korvanta::core {

inline constexpr std::string_view kEmailSettingsKey = "email.settings";
inline constexpr std::string_view kUpdateEmailSettingsAction = "email_settings.update";

// The one address rule of the program (sender, Reply-To, every recipient), on a trimmed text: an
// "@" with something before it; after the first "@" a domain that holds a ".", does not begin with
// one and holds no further "@"; no "." at the end; at most 254 bytes; no white space, no control
// character and none of `"` `,` `;` `<` `>`.
bool is_valid_email_address(std::string_view text);

// The settings normalised (texts trimmed, the host in ASCII lower case, empty optional texts
// absent) when they pass every check, else the validation error with all field errors in the
// order host, port, username, from_address, reply_to, from_name.
Result<store::EmailSettings> validate_email_settings(store::EmailSettings settings);

}  // namespace korvanta::core
