/*
 * Reads a calendar date from command text, and answers text parse_date rejects with a validation
 * refusal.
 */
#include "core/services/refusal.hpp"

#include "base/utf8.hpp"

namespace korvanta::core {

ServiceResult<Date> date_of_text(std::string_view text) {
  if (auto date = parse_date(text)) return *date;
  return std::unexpected(Refusal{RefusalKind::validation, "invalid_date", quoted_input(text)});
}

}  // namespace korvanta::core
