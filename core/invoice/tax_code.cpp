#include "core/invoice/tax_code.hpp"

namespace korvanta::core::invoice {

const TaxCode* find_tax_code(std::span<const TaxCode> tax_codes, std::string_view code) {
  for (const TaxCode& tax_code : tax_codes) {
    if (tax_code.code == code) return &tax_code;
  }
  return nullptr;
}

JsonResult<TaxTreatment> read_tax_treatment(JsonReader& in) { return read_json_enum<TaxTreatment>(in, kTaxTreatmentKeys); }
JsonResult<TaxRounding> read_tax_rounding(JsonReader& in) { return read_json_enum<TaxRounding>(in, kTaxRoundingKeys); }

}  // namespace korvanta::core::invoice
