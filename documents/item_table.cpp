/*
 * Turns priced lines and totals into the text cells of a table. Columns and rows are made by
 * separate functions and matched only by position: calculation_rows fits the columns without tax,
 * invoice_rows those with tax. Changing the cells of one means changing the other. No amount is
 * calculated here; every figure is formatted as it was handed over.
 */
#include "documents/item_table.hpp"

#include <fmt/format.h>

#include "core/invoice/money_text.hpp"
#include "core/pdr/estimate_lines.hpp"

namespace korvanta::documents {

namespace {

using core::invoice::format_money_de;
using core::pdr::format_decimal_german;

// "1,5 Std."; a line without unit shows the quantity alone, without a trailing blank. Quantities
// keep the ASCII hyphen-minus of the decimal text, unlike amounts.
std::string quantity_text(const store::CalculatedLine& line) {
  // Without a unit the format leaves a blank at the end, as in "1,5 ", which the trim removes.
  return std::string(trim_unicode(fmt::format("{} {}", format_decimal_german(line.quantity), line.unit.value_or(""))));
}

}  // namespace

std::vector<Column> item_table_columns(bool with_tax) {
  std::vector<Column> columns{{"Pos.", ColumnAlign::left, 1},
                              {"Beschreibung", ColumnAlign::left, 8},
                              {"Menge", ColumnAlign::right, 3},
                              {"Einzelpreis", ColumnAlign::right, 3}};
  // The tax column goes in before "Netto", so the net stays the last column in both tables.
  if (with_tax) columns.push_back({"USt", ColumnAlign::right, 2});
  columns.push_back({"Netto", ColumnAlign::right, 3});
  return columns;
}

std::vector<std::vector<std::string>> calculation_rows(std::span<const store::CalculatedLine> lines) {
  std::vector<std::vector<std::string>> rows;
  for (const auto& line : lines) {
    rows.push_back({std::to_string(line.position), line.description, quantity_text(line),
                    format_money_de(line.unit_price), format_money_de(line.net)});
  }
  return rows;
}

std::vector<std::vector<std::string>> invoice_rows(std::span<const store::CalculatedLine> lines) {
  std::vector<std::vector<std::string>> rows;
  for (const auto& line : lines) {
    std::string description = line.description;
    // A discount of zero adds no second line to the cell; one of 1.5 adds "abzgl. 1,5 % Rabatt"
    // under the description.
    if (!line.discount_percent.is_zero()) {
      description += fmt::format("\nabzgl. {} % Rabatt", format_decimal_german(line.discount_percent));
    }
    rows.push_back({std::to_string(line.position), std::move(description), quantity_text(line),
                    format_money_de(line.unit_price), fmt::format("{} %", format_decimal_german(line.tax_rate_percent)),
                    format_money_de(line.net)});
  }
  return rows;
}

std::vector<TotalsRow> totals_rows(std::span<const store::TaxGroup> groups,
                                   const store::DocumentTotals& totals) {
  std::vector<TotalsRow> rows{{"Summe netto", format_money_de(totals.net), false}};
  for (const auto& group : groups) {
    // The group's net stands inside the label and only its tax in the amount cell: a net of 100
    // with a tax of 19 shows 19 in the amount cell, between the net sum and the gross.
    rows.push_back({fmt::format("{} auf {}", group.label, format_money_de(group.net)), format_money_de(group.tax), false});
  }
  rows.push_back({"Gesamtbetrag", format_money_de(totals.gross), true});
  return rows;
}

}  // namespace korvanta::documents
