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
#include "store/records/field_table.hpp"
#include "store/records/record_json.hpp"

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

}  // namespace korvanta::core::pdr

// JSON (field lists). Each form is read from an object (unknown keys skipped; `panel` and `code`
// may be absent or null) or from an array of exactly its members in list order. Written with every
// key in list order, null for no panel and no code.
namespace korvanta::store {

template <>
struct RecordFields<core::pdr::CatalogItem> {
  using V = core::pdr::CatalogItem;
  static constexpr std::string_view name = "CatalogItem";
  static constexpr std::tuple fields{
      member_field<&V::key>("key"),
      member_field<&V::code>("code"),
      member_field<&V::description>("description"),
      member_field<&V::unit_price>("unit_price"),
  };
};

template <>
struct RecordFields<core::pdr::CatalogGroup> {
  using V = core::pdr::CatalogGroup;
  static constexpr std::string_view name = "CatalogGroup";
  static constexpr std::tuple fields{
      member_field<&V::name>("name"),
      member_field<&V::section>("section"),
      member_field<&V::panel>("panel"),
      member_field<&V::items>("items"),
  };
};

template <>
struct RecordFields<core::pdr::WorkCatalog> {
  using V = core::pdr::WorkCatalog;
  static constexpr std::string_view name = "WorkCatalog";
  static constexpr std::tuple fields{member_field<&V::groups>("groups")};
};

}  // namespace korvanta::store
