/*
 * Cleans up a set of line templates and checks it, collecting the errors of all items before it
 * refuses or returns the set.
 */
#include "core/invoice/line_templates.hpp"

#include <set>
#include <utility>

#include "core/text_rules.hpp"

namespace korvanta::core::invoice {

namespace {

constexpr std::size_t kMaxItems = 500;
constexpr std::size_t kMaxDescriptionChars = 500;
constexpr std::size_t kMaxUnitChars = 20;

}  // namespace

Result<store::LineTemplates> validate_line_templates(store::LineTemplates templates) {
  FieldErrors errors;
  if (templates.items.size() > kMaxItems) push_field_error(errors, "items", "too_many");
  std::set<std::string, std::less<>> keys;
  // Taken by reference, since the trimmed texts are written back into the set that is returned.
  for (store::LineTemplate& item : templates.items) {
    item.key = std::string(trim_unicode(item.key));
    item.description = std::string(trim_unicode(item.description));
    item.unit = trim_optional(std::move(item.unit));
    item.tax_code = trim_optional(std::move(item.tax_code));
    // Compared after trimming, so "oil" and " oil " collide. The first holder of a key passes and
    // later ones are reported; an empty key is never inserted.
    if (item.key.empty() || !keys.insert(item.key).second) push_field_error(errors, "items.key", "duplicate");
    if (item.description.empty()) push_field_error(errors, "items.description", "required");
    check_text_length(errors, "items.description", item.description, kMaxDescriptionChars);
    check_length(errors, "items.unit", item.unit, kMaxUnitChars);
    // A price of 0 is allowed.
    if (item.unit_price < 0) push_field_error(errors, "items.unit_price", "must_not_be_negative");
  }
  TRY(into_validation_result(std::move(errors)));
  return templates;
}

}  // namespace korvanta::core::invoice
