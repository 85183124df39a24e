// The line-item table of the cost estimate, the invoice and the cancellation: its columns, its
// rows, one per priced line, and the totals under it.
#pragma once

#include <span>
#include <string>
#include <vector>

#include "core/invoice/calculation.hpp"
#include "documents/document_data.hpp"

namespace korvanta::documents {

// "Pos." (1), "Beschreibung" (8), "Menge" (3), "Einzelpreis" (3), with `with_tax` "USt" (2), then
// "Netto" (3); the first two left-aligned, the others right.
std::vector<Column> item_table_columns(bool with_tax);

// The estimate's five cells per line: position, description, quantity with unit, unit price, net.
// Discounts and tax rates are not shown: a calculation's lines carry none.
std::vector<std::vector<std::string>> calculation_rows(std::span<const store::CalculatedLine> lines);

// The invoice's six cells per line: as the estimate's, the description followed by a line break
// and "abzgl. {} % Rabatt" when the line has a discount, and the tax rate as "{} %" before the net.
std::vector<std::vector<std::string>> invoice_rows(std::span<const store::CalculatedLine> lines);

// "Summe netto", one row "{label} auf {net}" with its tax per tax group in their order, then
// "Gesamtbetrag" in bold.
std::vector<TotalsRow> totals_rows(std::span<const store::TaxGroup> groups,
                                   const store::DocumentTotals& totals);

}  // namespace korvanta::documents
