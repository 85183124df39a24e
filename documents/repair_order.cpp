/*
 * Builds a repair order from a case, with an optional calculation and optional terms. The schedule
 * rows are gathered first, so a calculation whose totals fail ends the build with that error
 * before the document is begun. The sections are then added in print order, the signature fields
 * last. Vehicle facts and signatures are in every order, the other sections only when there is
 * data for them.
 */
#include <fmt/format.h>

#include "core/invoice/money_text.hpp"
#include "core/pdr/totals.hpp"
#include "documents/case_builders.hpp"
#include "documents/common_blocks.hpp"

namespace korvanta::documents {

Result<BuiltDocument> build_repair_order(const CaseDocumentContext& context,
                                         const store::JobCalculation* calculation,
                                         const std::optional<std::string>& terms) {
  const auto& job = context.job.data;
  const auto& details = job.case_details;
  std::vector<LabeledValue> schedule;
  if (details.repair_start) schedule.push_back({"Reparaturbeginn", date_text(*details.repair_start)});
  if (details.repair_end) schedule.push_back({"Voraussichtliche Fertigstellung", date_text(*details.repair_end)});
  if (details.repair_location) schedule.push_back({"Reparaturort", *details.repair_location});
  if (calculation != nullptr) {
    auto totals = TRY(core::pdr::calculate_totals(calculation->data));
    // The version stands beside the costs, so the printed figure can be traced to its calculation.
    schedule.push_back({"Kalkulierte Kosten netto", fmt::format("{} (Kalkulation Version {})",
                                                                core::invoice::format_money_de(totals.net_total),
                                                                calculation->meta.version)});
  }

  BuiltDocument document = case_document_head(context, "Reparaturauftrag");
  auto& sections = document.data.sections;
  // Stays null without a vehicle; vehicle_facts then has the case details alone to go by.
  const store::VehicleData* vehicle = context.vehicle != nullptr ? &context.vehicle->data : nullptr;
  sections.push_back(FactsSection{"Fahrzeug und Schaden", vehicle_facts(details, vehicle, true)});
  if (job.damage_description) {
    sections.push_back(TextSection{"Auszuführende Arbeiten / Schaden", *job.damage_description, false});
  }
  // Left out when no date, place or calculation gave it a row.
  if (!schedule.empty()) sections.push_back(FactsSection{"Termine und Kosten", std::move(schedule)});
  if (terms) sections.push_back(TextSection{"Auftragsbedingungen", *terms, true});
  sections.push_back(SignaturesSection{{"Ort, Datum", "Unterschrift Auftraggeber"}});
  return document;
}

}  // namespace korvanta::documents
