// Job numbers: the organization's prefix and the next value of its "job" series, zero-padded to at
// least five digits (A-00001 … A-99999, A-100000, …). The number is drawn inside the creating
// transaction, so a creation that fails leaves the series where it was.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "base/error.hpp"
#include "base/json_value.hpp"
#include "store/transaction.hpp"
#include "store/workspace.hpp"

namespace korvanta::core {

inline constexpr std::string_view kJobNumberPrefixSetting = "job_number.prefix";
inline constexpr std::string_view kJobNumberSeries = "job";
inline constexpr std::string_view kDefaultJobNumberPrefix = "A-";

// The stored setting's value when it is a JSON string, used exactly as stored (blanks and the empty
// text included); "A-" when the setting is absent or holds any other value.
std::string job_number_prefix(const std::optional<Json>& setting);

std::string format_job_number(std::string_view prefix, std::uint64_t value);

Result<std::string> next_job_number(store::Transaction& tx, const store::OperationContext& context);

}  // namespace korvanta::core
