/*
 * Scales amounts against the largest one and appends them as a bar section, or a short text when
 * there is nothing to show.
 */
#include "documents/bars.hpp"

#include <algorithm>

namespace korvanta::documents {

void build_bars(std::vector<Section>& sections, std::string title, std::span<const BarItem> items) {
  // Also true for an empty list, so max_element below has an element to point at.
  if (std::all_of(items.begin(), items.end(), [](const BarItem& item) { return item.amount == 0; })) {
    sections.push_back(TextSection{std::move(title), "Keine Daten", true});
    return;
  }
  Money largest = std::max_element(items.begin(), items.end(), [](const BarItem& a, const BarItem& b) {
                    return a.amount < b.amount;
                  })->amount;
  // Amounts of -500 and 0 give a largest of 0; the reference is then 1.
  const double reference = static_cast<double>(std::max<Money>(largest, 1));
  BarsSection section{std::move(title), {}};
  for (const auto& item : items) section.bars.push_back({item.label, item.value, bar_share(item.amount, reference)});
  sections.push_back(std::move(section));
}

}  // namespace korvanta::documents
