#include "core/services/refusal.hpp"

#include <fmt/format.h>

#include "base/utf8.hpp"

namespace korvanta::core {

Refusal not_found_refusal(std::string_view entity) {
  return Refusal{RefusalKind::not_found, std::string(entity), fmt::format("{} not found", entity)};
}

ServiceResult<Date> date_of_text(std::string_view text) {
  if (auto date = parse_date(text)) return *date;
  return std::unexpected(Refusal{RefusalKind::validation, "invalid_date", quoted_input(text)});
}

}  // namespace korvanta::core
