// A horizontal bar chart of labelled amounts, as the statistics report prints its figures.
#pragma once

#include <span>
#include <string>
#include <vector>

#include "base/money.hpp"
#include "documents/document_data.hpp"

namespace korvanta::documents {

struct BarItem {
  std::string label;
  Money amount = 0;   // what the bar measures: cents, or a count
  std::string value;  // what the bar shows as its figure
};

// Appends exactly one section: the small text "Keine Daten" under the title when no amount is
// other than zero (an empty list included); else the bars, each as long as its amount's share of
// the largest amount (at least 1), negative amounts empty.
void build_bars(std::vector<Section>& sections, std::string title, std::span<const BarItem> items);

}  // namespace korvanta::documents
