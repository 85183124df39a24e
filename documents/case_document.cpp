/*
 * Gathers what the case documents have in common into a fresh document, ready for a builder to
 * append its own sections.
 */
#include "documents/case_document.hpp"

#include "documents/common_blocks.hpp"

namespace korvanta::documents {

std::vector<LabeledValue> info_rows(const CaseDocumentContext& context) {
  std::vector<LabeledValue> rows{{"Datum", date_text(context.date)}, {"Auftrag", context.job.job_number}};
  // A job may have no vehicle, and a vehicle may have no registration number; the pointer has to
  // be tested first.
  if (context.vehicle != nullptr && context.vehicle->data.registration_number) {
    rows.push_back({"Kennzeichen", *context.vehicle->data.registration_number});
  }
  return rows;
}

BuiltDocument case_document_head(const CaseDocumentContext& context, std::string title, bool sender) {
  BuiltDocument document;
  const auto& issuer = context.config.issuer;
  document.data.title = std::move(title);
  // Called while the asset list is still empty, which puts the logo at its front.
  document.data.letterhead = build_letterhead(issuer, context.logo, document.assets);
  if (sender) document.data.sender_line = sender_line(issuer);
  document.data.recipient = customer_recipient_lines(context.customer.data);
  document.data.info = info_rows(context);
  return document;
}

}  // namespace korvanta::documents
