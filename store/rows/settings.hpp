// Organization settings: one JSON document per organization and key, each with its own version,
// saved under the same optimistic check as a business record.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "base/error.hpp"
#include "base/identifier.hpp"
#include "base/json_value.hpp"
#include "store/transaction.hpp"
#include "store/workspace.hpp"

namespace korvanta::store {

struct StoredSetting {
  Json value;
  std::uint64_t version = 0;
};

// None when the organization has no row for the key. Stored text that no longer parses is a
// Serialization error for every reader of the key.
Result<std::optional<StoredSetting>> read_setting(Transaction& tx, const Identifier& organization_id,
                                                  std::string_view key);

// Without an expected version: the first save of the key (version 1). With one: a save over
// exactly that stored version (version + 1). Answers the version now stored; anything else is
// Conflict with entity "setting" and the key as id (expected 0 when none was given, current 0
// when there is no row). The change is not recorded here: the callers record it.
Result<std::uint64_t> write_setting(Transaction& tx, const OperationContext& context, std::string_view key,
                                    const Json& value, std::optional<std::uint64_t> expected_version);

}  // namespace korvanta::store
