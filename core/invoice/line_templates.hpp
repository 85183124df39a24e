// The check of the workshop's invoice line templates (store/records/line_templates.hpp) before
// they are stored.
#pragma once

#include "base/error.hpp"
#include "store/records/line_templates.hpp"

namespace korvanta::core::invoice {

// Trims every text (an empty unit or tax code becomes none), then reports in order: more than 500
// items once, then per item a missing or repeated key (an empty key counts as repeated), a missing
// or too long description, a too long unit, a negative price.
Result<store::LineTemplates> validate_line_templates(store::LineTemplates templates);

}  // namespace korvanta::core::invoice
