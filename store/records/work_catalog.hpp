// The workshop's own list of standard operations and parts (setting "pdr.work_catalog"), grouped by
// calculation section and mostly by panel. The front end picks estimate items from it; nothing in
// a calculation refers back to it except the informative `catalog_ref`. Its check is
// core/pdr/work_catalog.hpp.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "base/money.hpp"
#include "store/records/estimate_item.hpp"
#include "store/records/field_table.hpp"
#include "store/records/panel.hpp"

namespace korvanta::store {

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

// JSON (field lists). Each form is read from an object (unknown keys skipped; `panel` and `code`
// may be absent or null) or from an array of exactly its members in list order. Written with every
// key in list order, null for no panel and no code.
template <>
struct RecordFields<CatalogItem> {
  using V = CatalogItem;
  static constexpr std::string_view name = "CatalogItem";
  static constexpr std::tuple fields{
      member_field<&V::key>("key"),
      member_field<&V::code>("code"),
      member_field<&V::description>("description"),
      member_field<&V::unit_price>("unit_price"),
  };
};

template <>
struct RecordFields<CatalogGroup> {
  using V = CatalogGroup;
  static constexpr std::string_view name = "CatalogGroup";
  static constexpr std::tuple fields{
      member_field<&V::name>("name"),
      member_field<&V::section>("section"),
      member_field<&V::panel>("panel"),
      member_field<&V::items>("items"),
  };
};

template <>
struct RecordFields<WorkCatalog> {
  using V = WorkCatalog;
  static constexpr std::string_view name = "WorkCatalog";
  static constexpr std::tuple fields{member_field<&V::groups>("groups")};
};

}  // namespace korvanta::store
