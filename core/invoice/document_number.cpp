/*
 * Derives the counter key and the printed number from a series, both carrying the year when it
 * resets yearly.
 */
#include "core/invoice/document_number.hpp"

#include <fmt/format.h>

namespace korvanta::core::invoice {

std::string series_sequence_key(const store::NumberSeries& series, Date issue_date) {
  if (!series.yearly_reset) return series.series;
  return fmt::format("{}:{}", series.series, issue_date.year);
}

std::string format_document_number(const store::NumberSeries& series, Date issue_date, std::uint64_t counter) {
  std::string number = series.prefix;
  if (series.yearly_reset) number += fmt::format("{}-", issue_date.year);
  // At width 4, counter 7 gives "0007" and 12345 stays "12345".
  number += fmt::format("{:0{}}", counter, series.width);
  return number;
}

}  // namespace korvanta::core::invoice
