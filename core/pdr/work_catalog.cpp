#include "core/pdr/work_catalog.hpp"

#include <set>
#include <string_view>
#include <utility>

#include "core/text_rules.hpp"

namespace korvanta::core::pdr {

namespace {

constexpr std::size_t kMaxDescriptionChars = 500;

void normalise(WorkCatalog& catalog) {
  for (auto& group : catalog.groups) {
    group.name = std::string(trim_unicode(group.name));
    for (auto& item : group.items) {
      item.key = std::string(trim_unicode(item.key));
      item.code = trim_optional(std::move(item.code));
      item.description = std::string(trim_unicode(item.description));
    }
  }
}

void report(FieldErrors& errors, bool fault, std::string_view field, std::string_view code) {
  if (fault) push_field_error(errors, field, code);
}

}  // namespace

Result<WorkCatalog> validate_work_catalog(WorkCatalog catalog) {
  normalise(catalog);
  FieldErrors errors;
  // One set for the whole catalog: a key may not repeat in another group either.
  std::set<std::string_view> keys;
  for (const auto& group : catalog.groups) {
    report(errors, group.name.empty(), "groups.name", "required");
    for (const auto& item : group.items) {
      // An empty key can never identify an entry, so it counts as a clash, not as missing.
      const bool fresh = !item.key.empty() && keys.insert(item.key).second;
      report(errors, !fresh, "groups.items.key", "duplicate");
      report(errors, item.description.empty(), "groups.items.description", "required");
      check_text_length(errors, "groups.items.description", item.description, kMaxDescriptionChars);
      report(errors, item.unit_price < 0, "groups.items.unit_price", "must_not_be_negative");
    }
  }
  TRY(into_validation_result(std::move(errors)));
  return catalog;
}

JsonResult<CatalogItem> read_catalog_item(JsonReader& in) {
  CatalogItem item;
  auto done = in.read_record({"CatalogItem"}, {
                                                  json_field("key", item.key),
                                                  json_field("code", item.code),
                                                  json_field("description", item.description),
                                                  json_field("unit_price", item.unit_price),
                                              });
  if (!done) return std::unexpected(std::move(done).error());
  return item;
}

JsonResult<CatalogGroup> read_catalog_group(JsonReader& in) {
  CatalogGroup group;
  auto done = in.read_record({"CatalogGroup"}, {
                                                   json_field("name", group.name),
                                                   json_field("section", group.section),
                                                   json_field("panel", group.panel),
                                                   json_field("items", group.items),
                                               });
  if (!done) return std::unexpected(std::move(done).error());
  return group;
}

JsonResult<WorkCatalog> read_work_catalog(JsonReader& in) {
  WorkCatalog catalog;
  auto done = in.read_record({"WorkCatalog"}, {json_field("groups", catalog.groups)});
  if (!done) return std::unexpected(std::move(done).error());
  return catalog;
}


OrderedJson write_catalog_item(const CatalogItem& item) {
  OrderedJson json = OrderedJson::object();
  json["key"] = item.key;
  json["code"] = item.code;
  json["description"] = item.description;
  json["unit_price"] = item.unit_price;
  return json;
}

OrderedJson write_catalog_group(const CatalogGroup& group) {
  OrderedJson items = OrderedJson::array();
  for (const auto& item : group.items) items.push_back(write_catalog_item(item));
  OrderedJson json = OrderedJson::object();
  json["name"] = group.name;
  json["section"] = group.section;
  json["panel"] = group.panel ? OrderedJson(panel_key(*group.panel)) : OrderedJson(nullptr);
  json["items"] = std::move(items);
  return json;
}

OrderedJson write_work_catalog(const WorkCatalog& catalog) {
  OrderedJson groups = OrderedJson::array();
  for (const auto& group : catalog.groups) groups.push_back(write_catalog_group(group));
  OrderedJson json = OrderedJson::object();
  json["groups"] = std::move(groups);
  return json;
}

void to_json(OrderedJson& json, const WorkCatalog& catalog) { json = write_work_catalog(catalog); }

}  // namespace korvanta::core::pdr
