// The workshop's own list of standard operations and parts (setting "pdr.work_catalog"), grouped by
// calculation section and mostly by panel. The front end picks estimate items from it; nothing in
// a calculation refers back to it except the informative `catalog_ref`.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "base/error.hpp"
#include "base/json.hpp"
#include "base/money.hpp"
#include "core/pdr/estimate_item.hpp"
#include "core/pdr/panel.hpp"

namespace korvanta::core::pdr {

struct CatalogItem {
  // Unique across the whole catalog, compared exactly (case matters).
  std::string key{};
  std::optional<std::string> code{};
  std::string description{};
  Money unit_price = 0;
  friend bool operator==(const CatalogItem&, const CatalogItem&) = default;
};

struct CatalogGroup {
  std::string name{};
  ItemSection section = ItemSection::labour;
  // None for the general groups.
  std::optional<Panel> panel{};
  std::vector<CatalogItem> items{};
  friend bool operator==(const CatalogGroup&, const CatalogGroup&) = default;
};

// Default-constructed: no groups, which is what stands in while no catalog is stored.
struct WorkCatalog {
  std::vector<CatalogGroup> groups{};
  friend bool operator==(const WorkCatalog&, const WorkCatalog&) = default;
};

// Trims every name, key, description and code (an empty code becomes absent), then checks the
// trimmed catalog, collecting every finding in catalog order: a group name must not be empty; a
// key must be non-empty and not met before anywhere in the catalog (an empty one is reported as
// "duplicate" too); a description must be non-empty and at most 500 characters; no price below
// zero. Answers the trimmed catalog, or Validation with every finding.
Result<WorkCatalog> validate_work_catalog(WorkCatalog catalog);

// JSON. Each record is read from an object (unknown keys skipped; `panel` and `code` may be absent
// or null) or from an array of exactly its field values in declaration order. Written with every
// key in declaration order, null for no panel and no code.
JsonResult<CatalogItem> read_catalog_item(JsonReader& in);
JsonResult<CatalogGroup> read_catalog_group(JsonReader& in);
JsonResult<WorkCatalog> read_work_catalog(JsonReader& in);
OrderedJson write_catalog_item(const CatalogItem& item);
OrderedJson write_catalog_group(const CatalogGroup& group);
OrderedJson write_work_catalog(const WorkCatalog& catalog);

// nlohmann's conversion, so the catalog can be stored and recorded as a JSON value.
void to_json(OrderedJson& json, const WorkCatalog& catalog);

}  // namespace korvanta::core::pdr

namespace korvanta {
template <>
struct JsonRead<core::pdr::CatalogItem> {
  static JsonResult<core::pdr::CatalogItem> read(JsonReader& in) { return core::pdr::read_catalog_item(in); }
};
template <>
struct JsonRead<core::pdr::CatalogGroup> {
  static JsonResult<core::pdr::CatalogGroup> read(JsonReader& in) { return core::pdr::read_catalog_group(in); }
};
template <>
struct JsonRead<core::pdr::WorkCatalog> {
  static JsonResult<core::pdr::WorkCatalog> read(JsonReader& in) { return core::pdr::read_work_catalog(in); }
};
}  // namespace korvanta
