// What is done to a customer's data outside the database: normalisation and validation, and the
// display name. Its JSON forms come from its field list
// (store/records/customer.hpp, record_json.hpp).
#pragma once

#include <string>
#include <string_view>

#include "base/error.hpp"
#include "store/records/customer.hpp"
#include "store/workspace.hpp"

namespace korvanta::core {

// Normalises, then runs every rule; all failures of one call come back at once, in a fixed order.
Result<store::CustomerData> validate_customer_data(store::CustomerData data);

// The one line that names a customer in lists, documents and e-mails: of a customer's data, or of
// the name columns a list joins (store::CustomerName, or its views), which carry the same four
// members.
template <class Name>
std::string customer_display_name(const Name& data) {
  if (data.kind == store::CustomerKind::business) return std::string(data.company_name.value_or(""));
  std::string name(data.first_name.value_or(""));
  if (data.last_name) {
    if (!name.empty()) name.push_back(' ');
    name += *data.last_name;
  }
  return name;
}

}  // namespace korvanta::core
