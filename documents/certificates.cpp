/*
 * Builds the two forms that are completed by hand, for acceptance after the repair and for
 * handover. Each starts from the common head, then sets its whole section list at once: the known
 * vehicle facts, blank fields to write in, and the signatures.
 */
#include "documents/case_builders.hpp"
#include "documents/common_blocks.hpp"

namespace korvanta::documents {

namespace {

// A job without a vehicle passes null on, which leaves just the rows that come from the case
// details.
std::vector<LabeledValue> facts_without_insurance(const CaseDocumentContext& context) {
  const store::VehicleData* vehicle = context.vehicle != nullptr ? &context.vehicle->data : nullptr;
  return vehicle_facts(context.job.data.case_details, vehicle, false);
}

}  // namespace

BuiltDocument build_acceptance_document(const CaseDocumentContext& context) {
  BuiltDocument document = case_document_head(context, "Abnahmebestätigung");
  auto facts = facts_without_insurance(context);
  // Appended after the shared facts, so it is the last row; it must happen before the facts are
  // moved into their section below.
  if (const auto& end = context.job.data.case_details.repair_end) facts.push_back({"Reparaturende", date_text(*end)});
  document.data.sections = {
      FactsSection{"Fahrzeug", std::move(facts)},
      WriteInSection{"Kilometerstand bei Abholung", 1},
      WriteInSection{"Anmerkungen / festgestellte Mängel", 4},
      SignaturesSection{{"Ort, Datum", "Unterschrift Auftraggeber", "Unterschrift Werkstatt"}},
  };
  return document;
}

BuiltDocument build_handover_protocol(const CaseDocumentContext& context) {
  BuiltDocument document = case_document_head(context, "Übergabeprotokoll");
  document.data.sections = {
      FactsSection{"Fahrzeug", facts_without_insurance(context)},
      WriteInSection{"Datum und Uhrzeit der Übergabe", 1},
      WriteInSection{"Kilometerstand", 1},
      ChecklistSection{"Übergeben",
                       {"Fahrzeugschlüssel (Anzahl: ____)", "Zulassungsbescheinigung Teil I", "Serviceheft",
                        "Warndreieck / Verbandkasten"}},
      WriteInSection{"Vorschäden / Bemerkungen", 3},
      SignaturesSection{{"Ort, Datum", "Unterschrift Kunde", "Unterschrift Werkstatt"}},
  };
  return document;
}

}  // namespace korvanta::documents
