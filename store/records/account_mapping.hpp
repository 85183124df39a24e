// Which ledger account each booking of the accounting export goes to (setting
// "accounting.account_mapping"): a revenue account per tax code, the one receivables account and a
// payment account per payment method. Its JSON form is account_mapping_json.hpp.
#pragma once

#include <map>
#include <string>
#include <string_view>

#include "store/records/field_table.hpp"

namespace korvanta::store {

struct AccountMapping {
  // Keys are tax codes, taken as they stand: a mapping may name codes the invoicing configuration
  // no longer has, and lack codes it has. Both maps order by key bytes, which is their JSON order.
  std::map<std::string, std::string> revenue_account_by_tax_code;
  std::string receivables_account;
  // Keys are free text on input; only validation holds them to kPaymentMethodKeys, so a wrong key
  // is a field error the user can see, not a refused argument.
  std::map<std::string, std::string> payment_account_by_method;
  friend bool operator==(const AccountMapping&, const AccountMapping&) = default;
};

template <>
struct JsonShape<AccountMapping> {
  static constexpr std::string_view name = "AccountMapping";
  static void members(auto& shape) {
    using Accounts = std::map<std::string, std::string>;
    shape.member("revenue_account_by_tax_code", shape_type<Accounts>)
        .member("receivables_account", shape_type<std::string>)
        .member("payment_account_by_method", shape_type<Accounts>);
  }
};

}  // namespace korvanta::store
