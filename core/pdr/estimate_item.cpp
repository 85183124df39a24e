/*
 * Decides by a fixed table which rate kinds an item section may carry, as asked by validate_items.
 */
#include "core/pdr/estimate_item.hpp"

namespace korvanta::core::pdr {

bool section_allows_rate(store::ItemSection section, store::RateKind rate) {
  switch (section) {
    case store::ItemSection::labour: return rate == store::RateKind::general_pdr || rate == store::RateKind::labour;
    case store::ItemSection::paint: return rate == store::RateKind::paint;
    case store::ItemSection::parts: return false;
    case store::ItemSection::extras: return rate == store::RateKind::extra_work;
  }
  // Reached only by a value that is no listed section.
  return false;
}

}  // namespace korvanta::core::pdr
