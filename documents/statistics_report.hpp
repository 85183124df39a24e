// The statistics report "Auswertung": the period's figures as bar charts, the damage matrix as a
// table, and a closing text on how the figures are reckoned. A pure function that cannot fail:
// empty or all-zero figures print "Keine Daten" where their chart would stand.
#pragma once

#include <string>
#include <vector>

#include "base/date.hpp"
#include "base/money.hpp"
#include "store/records/issuer_profile.hpp"
#include "core/statistics.hpp"
#include "documents/case_document.hpp"
#include "documents/letterhead.hpp"

namespace korvanta::documents {

// The percent texts of a split, one per value, each "{n} %": n = (x·100 + T div 2) div T over the
// values raised to 0, T their sum; "0 %" throughout when T is 0. Rounded half up one by one, so
// the texts of one split need not add up to 100.
std::vector<std::string> split_percents(const std::vector<Money>& values);

// `created` is the date printed as "Erstellt am".
BuiltDocument build_statistics_report(const core::StatisticsReport& report, const store::IssuerProfile& issuer,
                                      const LogoImage* logo, Date created);

}  // namespace korvanta::documents
