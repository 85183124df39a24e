#include "core/pdr/estimate_item.hpp"

namespace korvanta::core::pdr {

bool section_allows_rate(ItemSection section, RateKind rate) {
  switch (section) {
    case ItemSection::labour: return rate == RateKind::general_pdr || rate == RateKind::labour;
    case ItemSection::paint: return rate == RateKind::paint;
    case ItemSection::parts: return false;
    case ItemSection::extras: return rate == RateKind::extra_work;
  }
  return false;
}

}  // namespace korvanta::core::pdr
