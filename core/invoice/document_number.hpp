// The numbers of issued documents: each series (store/records/invoicing_config.hpp) advances a
// counter in the number sequences, and the counter's value is written after the series' prefix.
#pragma once

#include <cstdint>
#include <string>

#include "base/date.hpp"
#include "store/records/invoicing_config.hpp"

namespace korvanta::core::invoice {

// The counter to advance: the series text, with ":" and the issue date's year when it resets
// every year.
std::string series_sequence_key(const store::NumberSeries& series, Date issue_date);

// The prefix, "YYYY-" of the issue date when the series resets yearly, then the counter padded
// with zeros to `width` digits; a longer counter is written in full.
std::string format_document_number(const store::NumberSeries& series, Date issue_date, std::uint64_t counter);

}  // namespace korvanta::core::invoice
