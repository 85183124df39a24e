// The tax codes of the invoicing configuration, and how a document's tax is rounded.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <tuple>

#include "base/decimal.hpp"
#include "base/enum_table.hpp"
#include "store/records/document_snapshot.hpp"
#include "store/records/enum_keys.hpp"
#include "store/records/field_table.hpp"

namespace korvanta::core::invoice {

// How a tax code's lines are taxed is kept in every snapshot's tax groups as well.
using store::kTaxTreatmentKeys;
using store::TaxTreatment;

// The declaration order is the order of the key table; do not reorder.
enum class TaxRounding : std::uint8_t { per_tax_code_total, per_line };

inline constexpr auto kTaxRoundingKeys = key_table<TaxRounding>("per_tax_code_total", "per_line");


struct TaxCode {
  // Compared byte for byte wherever a line names it.
  std::string code{};
  std::string label{};
  Decimal rate_percent{};
  TaxTreatment treatment = TaxTreatment::taxable;
  std::optional<std::string> invoice_note{};
  friend bool operator==(const TaxCode&, const TaxCode&) = default;
};

// The first code of the list that equals `code` byte for byte (no trimming, no case folding).
const TaxCode* find_tax_code(std::span<const TaxCode> tax_codes, std::string_view code);


}  // namespace korvanta::core::invoice

// Travels and is stored as its key (the object {"key": null} reads as well).
namespace korvanta::store {
template <>
struct EnumKeys<core::invoice::TaxRounding> {
  static constexpr const auto& keys = core::invoice::kTaxRoundingKeys;
};

// An absent `invoice_note` is written as null.
template <>
struct RecordFields<core::invoice::TaxCode> {
  using T = core::invoice::TaxCode;
  static constexpr std::string_view name = "TaxCode";
  static constexpr std::tuple fields{
      member_field<&T::code>("code"),
      member_field<&T::label>("label"),
      member_field<&T::rate_percent>("rate_percent"),
      member_field<&T::treatment>("treatment"),
      member_field<&T::invoice_note>("invoice_note"),
  };
};
}  // namespace korvanta::store
