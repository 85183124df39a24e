// The estimate items of a calculation are the store's (store/records/estimate_item.hpp); which rate
// a section admits is the domain's rule.
#pragma once

#include "store/records/estimate_item.hpp"

namespace korvanta::core::pdr {

using store::EstimateItem;
using store::ItemSection;
using store::kItemSectionKeys;
using store::kPaintKindKeys;
using store::kRateKindKeys;
using store::PaintKind;
using store::RateKind;

// Whether a section admits a rate kind: labour takes general_pdr and labour, paint takes paint,
// extras take extra_work, parts none.
bool section_allows_rate(ItemSection section, RateKind rate);

}  // namespace korvanta::core::pdr
