// The JSON form of the account mapping: its three members in declaration order, the maps by key.
#pragma once

#include "base/json.hpp"
#include "store/records/account_mapping.hpp"

namespace korvanta::store {
void to_json(OrderedJson& json, const AccountMapping& mapping);
}  // namespace korvanta::store

namespace korvanta {
// All three members required, unknown ones skipped, also the array form; every account a string.
template <>
struct JsonRead<store::AccountMapping> {
  static JsonResult<store::AccountMapping> read(JsonReader& in);
};
}  // namespace korvanta
