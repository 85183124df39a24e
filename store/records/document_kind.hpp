// What an issued document is: an invoice, or the cancellation that negates one.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "base/enum_table.hpp"
#include "store/records/enum_keys.hpp"

namespace korvanta::store {

// The order is the order of the key table; do not reorder.
enum class DocumentKind : std::uint8_t { invoice, cancellation };
inline constexpr auto kDocumentKindKeys = key_table<DocumentKind>("invoice", "cancellation");

template <>
struct EnumKeys<DocumentKind> {
  static constexpr const auto& keys = kDocumentKindKeys;
};

constexpr std::string_view document_kind_key(DocumentKind kind) { return enum_key(kDocumentKindKeys, kind); }

}  // namespace korvanta::store
