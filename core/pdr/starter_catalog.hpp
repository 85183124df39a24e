// The German starter work catalog a new workshop can install: 23 labour groups and 20 parts groups
// with 165 entries, every one priced at 0 for the workshop to fill in. Entry keys and codes are
// made from the group's code and the entry's position, so they are unique in the catalog.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/pdr/work_catalog.hpp"

namespace korvanta::core::pdr {

// The same catalog on every call.
store::WorkCatalog default_work_catalog();

// The labour texts of one door: seven for a rear door, eight for a front door (the mirror is
// third). The position word is "vorne" for a front door, "hinten" otherwise.
std::vector<std::string> door_catalog_items(std::string_view side, bool front);

// The starter groups, in their order, whose section no stored group has. Compared by section only.
std::vector<store::CatalogGroup> starter_groups_to_install(const std::vector<store::CatalogGroup>& starter,
                                                           const std::vector<store::CatalogGroup>& stored);

}  // namespace korvanta::core::pdr
