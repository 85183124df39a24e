// What a case document is: the kinds the documents of a damage case come in.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "base/json.hpp"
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

inline constexpr std::array<std::string_view, 9> kCaseDocumentKindKeys{
    "estimate", "repair_order", "invoice", "cancellation", "photo_report", "acceptance", "handover", "reminder", "upload"};

inline constexpr std::array<CaseDocumentKind, 9> kCaseDocumentKinds{
    CaseDocumentKind::estimate,   CaseDocumentKind::repair_order, CaseDocumentKind::invoice,
    CaseDocumentKind::cancellation, CaseDocumentKind::photo_report, CaseDocumentKind::acceptance,
    CaseDocumentKind::handover,   CaseDocumentKind::reminder,     CaseDocumentKind::upload};

template <>
struct EnumKeys<CaseDocumentKind> {
  static constexpr const auto& keys = kCaseDocumentKindKeys;
};

constexpr std::string_view case_document_kind_key(CaseDocumentKind kind) {
  return enum_key(kCaseDocumentKindKeys, kind);
}

constexpr std::optional<CaseDocumentKind> parse_case_document_kind(std::string_view text) {
  return enum_from_key<CaseDocumentKind>(kCaseDocumentKindKeys, text);
}

}  // namespace korvanta::store
