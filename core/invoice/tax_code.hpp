// Finding a tax code of the invoicing configuration (store/records/invoicing_config.hpp).
#pragma once

#include <span>
#include <string_view>

#include "store/records/invoicing_config.hpp"

namespace korvanta::core::invoice {

// The first code of the list that equals `code` byte for byte (no trimming, no case folding).
const store::TaxCode* find_tax_code(std::span<const store::TaxCode> tax_codes, std::string_view code);

}  // namespace korvanta::core::invoice
