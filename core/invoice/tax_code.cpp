/*
 * Searches the list in order; the pointer returned aims into the caller's storage, null without a
 * match.
 */
#include "core/invoice/tax_code.hpp"

namespace korvanta::core::invoice {

const store::TaxCode* find_tax_code(std::span<const store::TaxCode> tax_codes, std::string_view code) {
  for (const store::TaxCode& tax_code : tax_codes) {
    if (tax_code.code == code) return &tax_code;
  }
  return nullptr;
}

}  // namespace korvanta::core::invoice
