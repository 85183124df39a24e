#include "store/queries/like_pattern.hpp"

#include "base/error.hpp"

namespace korvanta::store {

std::string escape_like_pattern(std::string_view text) {
  std::string pattern = "%";
  // One pass is the same as doubling the backslashes first and escaping the wildcards after:
  // an escape added here is never looked at again.
  for (char c : trim_unicode(text)) {
    if (c == '\\' || c == '%' || c == '_') pattern += '\\';
    pattern += c;
  }
  pattern += '%';
  return pattern;
}

std::optional<std::string> search_pattern(std::optional<std::string_view> search) {
  if (!search) return std::nullopt;
  return escape_like_pattern(*search);
}

}  // namespace korvanta::store
