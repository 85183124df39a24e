/*
 * Lays out an invoice or its cancellation from the snapshot alone. One function serves both kinds:
 * the kind selects the title and the label of the number, and the rest follows from which optional
 * fields the snapshot has. Sections are appended in printing order, so moving a push_back moves
 * the block on the page.
 */
#include <fmt/format.h>

#include "documents/common_blocks.hpp"
#include "documents/issued_builders.hpp"
#include "documents/item_table.hpp"

namespace korvanta::documents {

std::vector<std::string> snapshot_recipient_lines(const store::DocumentSnapshot& snapshot) {
  const auto& r = snapshot.recipient;
  std::vector<std::string> lines;
  if (r.company_name) lines.push_back(*r.company_name);
  // Without a company the name is always printed. With one it is printed only if it differs:
  // company "Autohaus GmbH" and name "Autohaus GmbH" give one line, not two.
  if (!r.company_name || *r.company_name != r.name) lines.push_back(r.name);
  lines.push_back(r.street);
  lines.push_back(fmt::format("{} {}", r.postal_code, r.city));
  if (r.country_code != "DE") lines.push_back(r.country_code);
  return lines;
}

BuiltDocument build_invoice_document(const store::DocumentSnapshot& s, const LogoImage* logo) {
  const bool cancellation = s.kind == store::DocumentKind::cancellation;
  BuiltDocument document;
  auto& data = document.data;
  data.title = fmt::format("{} {}", cancellation ? "Stornorechnung" : "Rechnung", s.document_number);
  // Fills two places: the returned letterhead goes into the data, and a logo's bytes are appended
  // to the document's assets, where the letterhead's path refers to them.
  data.letterhead = build_letterhead(s.issuer, logo, document.assets);
  data.sender_line = sender_line(s.issuer);
  data.recipient = snapshot_recipient_lines(s);

  data.info = {{cancellation ? "Belegnr." : "Rechnungsnr.", s.document_number},
               {"Datum", date_text(s.issue_date)},
               {"Leistungsdatum", date_text(s.service_date)}};
  if (s.job_number) data.info.push_back({"Auftrag", *s.job_number});
  if (s.recipient.vat_id) data.info.push_back({"USt-IdNr. Kunde", *s.recipient.vat_id});

  // The intro depends on the reference to the corrected invoice, not on `cancellation`. The number
  // and date are those of that invoice, not of this document.
  if (s.corrects) {
    std::string intro = fmt::format("Stornierung der Rechnung {} vom {}.", s.corrects->document_number,
                                    date_text(s.corrects->issue_date));
    if (s.cancellation_reason) intro += fmt::format(" Grund: {}", *s.cancellation_reason);
    data.intro = std::move(intro);
  }

  auto& sections = data.sections;
  if (s.vehicle) {
    std::string vehicle = s.vehicle->make;
    if (s.vehicle->model) vehicle += " " + *s.vehicle->model;
    FactsSection facts{std::nullopt, {{"Fahrzeug", std::move(vehicle)}}};
    if (s.vehicle->registration_number) facts.rows.push_back({"Kennzeichen", *s.vehicle->registration_number});
    if (s.vehicle->vin) facts.rows.push_back({"FIN", *s.vehicle->vin});
    sections.push_back(std::move(facts));
  }
  // The columns with tax and invoice_rows belong together: both have six entries in the same
  // order.
  sections.push_back(TableSection{std::nullopt, item_table_columns(true), invoice_rows(s.lines)});
  sections.push_back(TotalsSection{totals_rows(s.tax_groups, s.totals)});
  for (const auto& note : s.tax_notes) sections.push_back(TextSection{std::nullopt, note, true});
  if (s.due_date) sections.push_back(TextSection{std::nullopt, fmt::format("Fällig am {}.", date_text(*s.due_date)), false});
  if (s.customer_notes) sections.push_back(TextSection{std::nullopt, *s.customer_notes, false});
  if (s.closing_text) sections.push_back(TextSection{std::nullopt, *s.closing_text, false});
  return document;
}

}  // namespace korvanta::documents
