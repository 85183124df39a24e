// The numbers of issued documents: each series advances a counter in the number sequences, and
// the counter's value is written after the series' prefix.
#pragma once

#include <cstdint>
#include <string>
#include <tuple>

#include "base/date.hpp"
#include "store/records/field_table.hpp"

namespace korvanta::core::invoice {

struct NumberSeries {
  std::string series{};  // the counter's name, used exactly as stored
  std::string prefix{};
  std::uint8_t width = 1;  // the least number of counter digits
  bool yearly_reset = false;
  friend bool operator==(const NumberSeries&, const NumberSeries&) = default;
};

}  // namespace korvanta::core::invoice

namespace korvanta::store {
template <>
struct RecordFields<core::invoice::NumberSeries> {
  using T = core::invoice::NumberSeries;
  static constexpr std::string_view name = "NumberSeries";
  static constexpr std::tuple fields{
      member_field<&T::series>("series"),
      member_field<&T::prefix>("prefix"),
      member_field<&T::width>("width"),
      member_field<&T::yearly_reset>("yearly_reset"),
  };
};
}  // namespace korvanta::store

namespace korvanta::core::invoice {

// The counter to advance: the series text, with ":" and the issue date's year when it resets
// every year.
std::string series_sequence_key(const NumberSeries& series, Date issue_date);

// The prefix, "YYYY-" of the issue date when the series resets yearly, then the counter padded
// with zeros to `width` digits; a longer counter is written in full.
std::string format_document_number(const NumberSeries& series, Date issue_date, std::uint64_t counter);

}  // namespace korvanta::core::invoice
