/*
 * Draws job numbers within the caller's transaction: the prefix setting is read first, then the
 * series is advanced, and both are joined as text.
 */
#include "core/job_number.hpp"

#include <fmt/format.h>

#include "store/rows/number_sequence.hpp"
#include "store/rows/settings.hpp"

namespace korvanta::core {

std::string job_number_prefix(const std::optional<Json>& setting) {
  // The type is tested first because get_ref throws on a value that is not a string.
  if (setting && setting->is_string()) return setting->get_ref<const std::string&>();
  return std::string(kDefaultJobNumberPrefix);
}

std::string format_job_number(std::string_view prefix, std::uint64_t value) {
  // Five is a minimum width: 42 gives 00042, 123456 keeps six digits.
  return fmt::format("{}{:05}", prefix, value);
}

Result<std::string> next_job_number(store::Transaction& tx, const store::OperationContext& context) {
  auto setting = TRY(store::read_setting(tx, context.organization_id, kJobNumberPrefixSetting));
  std::optional<Json> value;
  if (setting) value = std::move(setting->value);
  const std::string prefix = job_number_prefix(value);
  const std::uint64_t n = TRY(store::next_sequence_value(tx, context.organization_id, kJobNumberSeries));
  return format_job_number(prefix, n);
}

}  // namespace korvanta::core
