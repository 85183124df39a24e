// The accounting CSV file's format in effect: the organization's setting "accounting.csv_format"
// where it holds one, else default_csv_format. The format itself is the store's record
// (store/records/csv_format.hpp); the header line's labels are the export's own.
#pragma once

#include <cstddef>
#include <string_view>

#include "base/enum_table.hpp"
#include "store/records/csv_format.hpp"

namespace korvanta::core::accounting {

inline constexpr std::string_view kCsvFormatKey = "accounting.csv_format";

// The header line's labels: fixed German texts whatever the interface language.
inline constexpr auto kCsvColumnLabels = text_table<store::CsvColumn>(
    "Belegart",        "Belegnummer",      "Belegdatum",      "Leistungsdatum",   "Fälligkeit",
    "Kunden-ID",       "Kunde",            "USt-IdNr. Kunde", "Auftragsnummer",   "Beschreibung",
    "Steuerschlüssel", "Steuersatz %",     "Netto",           "Steuer",           "Brutto",
    "Währung",         "Erlöskonto",       "Forderungskonto", "Zahlungsdatum",    "Zahlungsart",
    "Zahlungsreferenz", "Zahlungskonto",   "Storniert Beleg", "Quell-ID");

inline std::string_view csv_column_label(store::CsvColumn column) { return kCsvColumnLabels[static_cast<std::size_t>(column)]; }

// ";" and ",", german dates, the byte order mark, and 21 columns with job_number last.
store::CsvFormat default_csv_format();

}  // namespace korvanta::core::accounting
