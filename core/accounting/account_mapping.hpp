// Which ledger account each booking of the accounting export goes to (setting
// "accounting.account_mapping"): a revenue account per tax code, the one receivables account and a
// payment account per payment method. There is no default: until the first save none exists, and
// the export says so in its report instead of guessing accounts.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "base/error.hpp"
#include "base/json.hpp"
#include "core/services/versioned_value.hpp"

namespace korvanta::core::accounting {

inline constexpr std::string_view kAccountMappingKey = "accounting.account_mapping";
inline constexpr std::string_view kUpdateAccountMappingAction = "account_mapping.update";

struct AccountMapping {
  // Keys are tax codes, taken as they stand: a mapping may name codes the invoicing configuration
  // no longer has, and lack codes it has. Both maps order by key bytes, which is their JSON order.
  std::map<std::string, std::string> revenue_account_by_tax_code;
  std::string receivables_account;
  // Keys are free text on input; only validation holds them to store::kPaymentMethodKeys, so a wrong
  // key is a field error the user can see, not a refused argument.
  std::map<std::string, std::string> payment_account_by_method;
  friend bool operator==(const AccountMapping&, const AccountMapping&) = default;
};

// All three members required, unknown ones skipped, also the array form; every account a string.
JsonResult<AccountMapping> read_account_mapping(JsonReader& in);
// Declaration order; the maps by key.
void to_json(OrderedJson& json, const AccountMapping& mapping);

// 1 to 20 characters, each an ASCII letter or digit, "-" or ".".
bool is_valid_account(std::string_view account);

// Trims every key and account (Unicode White_Space); where trimmed keys meet, the pair whose
// untrimmed key sorts last wins. Then four checks, each at most one field error, all of them run:
// receivables_account "invalid"; revenue_account_by_tax_code "invalid"; payment_account_by_method
// "invalid"; payment_account_by_method "unknown_method".
Result<AccountMapping> validate_account_mapping(const AccountMapping& mapping);

// {"mapping": …, "version": n}, or null without a stored mapping.
std::string versioned_account_mapping_text(const std::optional<VersionedValue<AccountMapping>>& stored);

}  // namespace korvanta::core::accounting

namespace korvanta {
template <>
struct JsonRead<core::accounting::AccountMapping> {
  static JsonResult<core::accounting::AccountMapping> read(JsonReader& in) {
    return core::accounting::read_account_mapping(in);
  }
};
}  // namespace korvanta
