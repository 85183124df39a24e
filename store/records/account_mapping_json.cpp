/*
 * Turns an account mapping into JSON and back. Reading fills a local mapping member by member,
 * with one shared helper for both account maps, and an error is handed up in place of a mapping.
 * Writing builds an ordered object, again with one helper for both maps. Nothing here checks a key
 * or an account beyond its being a string.
 */
#include "store/records/account_mapping_json.hpp"

namespace korvanta {

namespace {

JsonResult<std::map<std::string, std::string>> read_account_map(JsonReader& in) {
  std::map<std::string, std::string> accounts;
  auto done = in.read_map("a map", [&accounts](std::string_view key, JsonReader& value) -> JsonResult<void> {
    auto account = value.read_string();
    if (!account) return std::unexpected(std::move(account).error());
    // A key that arrives twice keeps the later account: "A" with "100" and then "200" ends as
    // "200".
    accounts.insert_or_assign(std::string(key), std::move(*account));
    return {};
  });
  if (!done) return std::unexpected(std::move(done).error());
  return accounts;
}

OrderedJson write_account_map(const std::map<std::string, std::string>& accounts) {
  // Starting from an object makes an empty map come out as {} and not as null; entries then follow
  // the map's byte order, so "10" stands before "9".
  OrderedJson json = OrderedJson::object();
  for (const auto& [key, account] : accounts) json[key] = account;
  return json;
}

}  // namespace

JsonResult<store::AccountMapping> JsonRead<store::AccountMapping>::read(JsonReader& in) {
  store::AccountMapping m;
  auto done = in.read_record({"AccountMapping"},
                             {
                                 json_field_with("revenue_account_by_tax_code", JsonPresence::required,
                                                 [&m](JsonReader& value) -> JsonResult<void> {
                                                   m.revenue_account_by_tax_code = TRY(read_account_map(value));
                                                   return {};
                                                 }),
                                 json_field("receivables_account", m.receivables_account),
                                 json_field_with("payment_account_by_method", JsonPresence::required,
                                                 [&m](JsonReader& value) -> JsonResult<void> {
                                                   m.payment_account_by_method = TRY(read_account_map(value));
                                                   return {};
                                                 }),
                             });
  // The field readers write straight into m, so on an error it may be half filled and is dropped
  // here.
  if (!done) return std::unexpected(std::move(done).error());
  return m;
}

namespace store {

void to_json(OrderedJson& json, const AccountMapping& mapping) {
  json = OrderedJson::object();
  json["revenue_account_by_tax_code"] = write_account_map(mapping.revenue_account_by_tax_code);
  json["receivables_account"] = mapping.receivables_account;
  json["payment_account_by_method"] = write_account_map(mapping.payment_account_by_method);
}

}  // namespace store

}  // namespace korvanta
