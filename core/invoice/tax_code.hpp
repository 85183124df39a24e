// The tax codes of the invoicing configuration, and how a document's tax is rounded.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "base/decimal.hpp"
#include "base/json.hpp"

namespace korvanta::core::invoice {

// Each enumeration's declaration order is the order of its key table; do not reorder.
enum class TaxTreatment : std::uint8_t { taxable, reverse_charge, exempt };
enum class TaxRounding : std::uint8_t { per_tax_code_total, per_line };

inline constexpr std::array<std::string_view, 3> kTaxTreatmentKeys = {"taxable", "reverse_charge", "exempt"};
inline constexpr std::array<std::string_view, 2> kTaxRoundingKeys = {"per_tax_code_total", "per_line"};

inline std::string_view tax_treatment_key(TaxTreatment v) { return kTaxTreatmentKeys[static_cast<std::size_t>(v)]; }
inline std::string_view tax_rounding_key(TaxRounding v) { return kTaxRoundingKeys[static_cast<std::size_t>(v)]; }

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

// The key as a string; the object {"key": null} reads as well.
JsonResult<TaxTreatment> read_tax_treatment(JsonReader& in);
JsonResult<TaxRounding> read_tax_rounding(JsonReader& in);

}  // namespace korvanta::core::invoice

namespace korvanta {
template <>
struct JsonRead<core::invoice::TaxTreatment> {
  static JsonResult<core::invoice::TaxTreatment> read(JsonReader& in) { return core::invoice::read_tax_treatment(in); }
};
template <>
struct JsonRead<core::invoice::TaxRounding> {
  static JsonResult<core::invoice::TaxRounding> read(JsonReader& in) { return core::invoice::read_tax_rounding(in); }
};
}  // namespace korvanta
