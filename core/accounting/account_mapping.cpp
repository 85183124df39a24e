/*
 * Normalizes an account mapping and checks it before it can be stored. validate_account_mapping
 * first builds a trimmed copy, then runs its checks on that copy and returns either the collected
 * field errors or the copy itself. A caller must therefore keep the returned mapping, since the
 * argument still has its untrimmed texts.
 */
#include "core/accounting/account_mapping.hpp"

#include <algorithm>

#include "core/services/versioned_value_json.hpp"
#include "store/records/account_mapping_json.hpp"
#include "store/records/payment.hpp"

namespace korvanta::core::accounting {

namespace {

// Compared with size(), which counts bytes; for an accepted account bytes and characters are the
// same, because is_valid_account admits ASCII only.
constexpr std::size_t max_account_chars = 20;

// The map iterates by untrimmed key, so assigning in that order lets the last of several equal
// trimmed keys win.
std::map<std::string, std::string> trimmed_map(const std::map<std::string, std::string>& accounts) {
  std::map<std::string, std::string> trimmed;
  for (const auto& [key, account] : accounts) {
    // With the keys " A" and "A", the blank sorts first, so the account under "A" replaces the one
    // under " A".
    trimmed.insert_or_assign(std::string(trim_unicode(key)), std::string(trim_unicode(account)));
  }
  return trimmed;
}

bool all_accounts_valid(const std::map<std::string, std::string>& accounts) {
  // True for an empty map, so a mapping without tax codes or payment methods passes this check.
  return std::ranges::all_of(accounts, [](const auto& entry) { return is_valid_account(entry.second); });
}

bool is_payment_method_key(std::string_view key) {
  return store::from_key<store::PaymentMethod>(key).has_value();
}

}  // namespace

bool is_valid_account(std::string_view account) {
  if (account.empty() || account.size() > max_account_chars) return false;
  return std::ranges::all_of(account, [](char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.';
  });
}

Result<store::AccountMapping> validate_account_mapping(const store::AccountMapping& mapping) {
  store::AccountMapping m;
  m.revenue_account_by_tax_code = trimmed_map(mapping.revenue_account_by_tax_code);
  m.receivables_account = std::string(trim_unicode(mapping.receivables_account));
  m.payment_account_by_method = trimmed_map(mapping.payment_account_by_method);

  FieldErrors errors;
  if (!is_valid_account(m.receivables_account)) push_field_error(errors, "receivables_account", "invalid");
  if (!all_accounts_valid(m.revenue_account_by_tax_code)) {
    push_field_error(errors, "revenue_account_by_tax_code", "invalid");
  }
  if (!all_accounts_valid(m.payment_account_by_method)) {
    push_field_error(errors, "payment_account_by_method", "invalid");
  }
  // Looks at the trimmed keys, so blanks around a known method name do no harm.
  if (!std::ranges::all_of(m.payment_account_by_method, [](const auto& e) { return is_payment_method_key(e.first); })) {
    push_field_error(errors, "payment_account_by_method", "unknown_method");
  }
  TRY(into_validation_result(std::move(errors)));
  return m;
}

// A stored mapping always has the version of its row.
std::string versioned_account_mapping_text(const std::optional<VersionedValue<store::AccountMapping>>& stored) {
  return stored_setting_answer_text<AccountMappingAnswer>(stored ? &stored->value : nullptr,
                                                          stored ? stored->version.value_or(0) : 0);
}

}  // namespace korvanta::core::accounting
