// What a case document is: the kinds the documents of a damage case come in.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "base/enum_table.hpp"
#include "store/records/enum_keys.hpp"

namespace korvanta::store {

// The order is the declaration order the keys are listed in; do not reorder.
enum class CaseDocumentKind : std::uint8_t {
  estimate,
  repair_order,
  invoice,
  cancellation,
  photo_report,
  acceptance,
  handover,
  reminder,
  upload,
};

inline constexpr auto kCaseDocumentKindKeys = key_table<CaseDocumentKind>(
    "estimate", "repair_order", "invoice", "cancellation", "photo_report", "acceptance", "handover", "reminder", "upload");

template <>
struct EnumKeys<CaseDocumentKind> {
  static constexpr const auto& keys = kCaseDocumentKindKeys;
};

}  // namespace korvanta::store
