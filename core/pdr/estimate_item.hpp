// The estimate items of a calculation are the store's (store/records/estimate_item.hpp); which rate
// a section admits is the domain's rule.
#pragma once

#include "store/records/estimate_item.hpp"

namespace korvanta::core::pdr {

// Whether a section admits a rate kind: labour takes general_pdr and labour, paint takes paint,
// extras take extra_work, parts none.
bool section_allows_rate(store::ItemSection section, store::RateKind rate);

}  // namespace korvanta::core::pdr
