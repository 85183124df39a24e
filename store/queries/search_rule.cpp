/*
 * Trims a list's search text; an absent search stays absent and filters nothing.
 */
#include "store/queries/search_rule.hpp"

#include "base/error.hpp"

namespace korvanta::store {

std::optional<std::string_view> search_term(std::optional<std::string_view> search) {
  if (!search) return std::nullopt;
  return trim_unicode(*search);
}

}  // namespace korvanta::store
