// Which ledger account each booking of the accounting export goes to (setting
// "accounting.account_mapping"): a revenue account per tax code, the one receivables account and a
// payment account per payment method. There is no default: until the first save none exists, and
// the export says so in its report instead of guessing accounts. The mapping itself is the store's
// record (store/records/account_mapping.hpp).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/error.hpp"
#include "core/services/versioned_value.hpp"
#include "store/records/account_mapping.hpp"

namespace korvanta::core::accounting {

inline constexpr std::string_view kAccountMappingKey = "accounting.account_mapping";
inline constexpr std::string_view kUpdateAccountMappingAction = "account_mapping.update";

// 1 to 20 characters, each an ASCII letter or digit, "-" or ".".
bool is_valid_account(std::string_view account);

// Trims every key and account (Unicode White_Space); where trimmed keys meet, the pair whose
// untrimmed key sorts last wins. Then four checks, each at most one field error, all of them run:
// receivables_account "invalid"; revenue_account_by_tax_code "invalid"; payment_account_by_method
// "invalid"; payment_account_by_method "unknown_method".
Result<store::AccountMapping> validate_account_mapping(const store::AccountMapping& mapping);

// {"mapping": …, "version": n}, or null without a stored mapping.
using AccountMappingAnswer = StoredSettingAnswer<"mapping", store::AccountMapping>;
std::string versioned_account_mapping_text(const std::optional<VersionedValue<store::AccountMapping>>& stored);

}  // namespace korvanta::core::accounting
