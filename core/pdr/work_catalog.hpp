// The check of the workshop's work catalog (setting "pdr.work_catalog", store/records/work_catalog.hpp)
// before it is stored.
#pragma once

#include "base/error.hpp"
#include "base/money.hpp"
#include "core/pdr/estimate_item.hpp"
#include "core/pdr/panel.hpp"
#include "store/records/record_json.hpp"
#include "store/records/work_catalog.hpp"

namespace korvanta::core::pdr {

// Trims every name, key, description and code (an empty code becomes absent), then checks the
// trimmed catalog, collecting every finding in catalog order: a group name must not be empty; a
// key must be non-empty and not met before anywhere in the catalog (an empty one is reported as
// "duplicate" too); a description must be non-empty and at most 500 characters; no price below
// zero. Answers the trimmed catalog, or Validation with every finding.
Result<store::WorkCatalog> validate_work_catalog(store::WorkCatalog catalog);

}  // namespace korvanta::core::pdr
