/*
 * Prices a stored calculation and lays it out as a cost estimate. The calculation becomes estimate
 * lines, the lines are priced with the configured tax codes and rounding, and the priced result
 * feeds both the item table and the totals. Only then is the document put together, so a
 * calculation that fails or is empty returns its error before any of it is built.
 */
#include <fmt/format.h>

#include "core/invoice/calculation.hpp"
#include "core/invoice/money_text.hpp"
#include "core/pdr/estimate_lines.hpp"
#include "documents/case_builders.hpp"
#include "documents/common_blocks.hpp"
#include "documents/item_table.hpp"

namespace korvanta::documents {

Result<BuiltDocument> build_cost_estimate(const CaseDocumentContext& context,
                                          const store::JobCalculation& calculation, std::string_view tax_code,
                                          const std::optional<std::string>& note) {
  const auto& config = context.config;
  auto lines = TRY(core::pdr::build_estimate_lines(calculation.data, tax_code));
  // A calculation can convert without error and still yield no lines; that is refused here, so the
  // table below has at least one line to price.
  if (lines.empty()) return std::unexpected(CoreError::rule("calculation_empty"));
  auto priced = TRY(core::invoice::calculate_invoice(lines, config.tax_codes, config.tax_rounding));

  BuiltDocument document = case_document_head(context, "Kostenvoranschlag");
  document.data.info.push_back({"Kalkulationsstand", fmt::format("Version {}", calculation.meta.version)});
  auto& sections = document.data.sections;
  const store::VehicleData* vehicle = context.vehicle != nullptr ? &context.vehicle->data : nullptr;
  sections.push_back(FactsSection{"Fahrzeug und Schaden", vehicle_facts(context.job.data.case_details, vehicle, true)});
  if (const auto& description = context.job.data.damage_description) {
    sections.push_back(TextSection{"Schadenbeschreibung", *description, false});
  }
  sections.push_back(TableSection{"Positionen", item_table_columns(false), calculation_rows(priced.lines)});
  sections.push_back(TotalsSection{totals_rows(priced.tax_groups, priced.totals)});
  // Goes by the tax groups of the priced result, not by all configured codes, so a note is printed
  // only for a tax that occurs in this estimate. A code that isn't found or has no note adds
  // nothing.
  for (const auto& group : priced.tax_groups) {
    const auto* code = core::invoice::find_tax_code(config.tax_codes, group.code);
    if (code != nullptr && code->invoice_note) sections.push_back(TextSection{std::nullopt, *code->invoice_note, true});
  }
  // The caller's own note comes last, after the tax notes, and in normal size where those are
  // small.
  if (note) sections.push_back(TextSection{std::nullopt, *note, false});
  return document;
}

}  // namespace korvanta::documents
