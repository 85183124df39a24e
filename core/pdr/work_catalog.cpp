#include "core/pdr/work_catalog.hpp"

#include <set>
#include <string_view>
#include <utility>

#include "core/text_rules.hpp"

namespace korvanta::core::pdr {

namespace {

constexpr std::size_t kMaxDescriptionChars = 500;

void normalise(store::WorkCatalog& catalog) {
  for (auto& group : catalog.groups) {
    group.name = std::string(trim_unicode(group.name));
    for (auto& item : group.items) {
      item.key = std::string(trim_unicode(item.key));
      item.code = trim_optional(std::move(item.code));
      item.description = std::string(trim_unicode(item.description));
    }
  }
}

}  // namespace

Result<store::WorkCatalog> validate_work_catalog(store::WorkCatalog catalog) {
  normalise(catalog);
  FieldErrors errors;
  // One set for the whole catalog: a key may not repeat in another group either.
  std::set<std::string_view> keys;
  for (const auto& group : catalog.groups) {
    push_field_error_if(errors, group.name.empty(), "groups.name", "required");
    for (const auto& item : group.items) {
      // An empty key can never identify an entry, so it counts as a clash, not as missing.
      const bool fresh = !item.key.empty() && keys.insert(item.key).second;
      push_field_error_if(errors, !fresh, "groups.items.key", "duplicate");
      push_field_error_if(errors, item.description.empty(), "groups.items.description", "required");
      check_text_length(errors, "groups.items.description", item.description, kMaxDescriptionChars);
      push_field_error_if(errors, item.unit_price < 0, "groups.items.unit_price", "must_not_be_negative");
    }
  }
  TRY(into_validation_result(std::move(errors)));
  return catalog;
}

}  // namespace korvanta::core::pdr
