// What the builders of the case documents (repair order, photo report, acceptance and handover
// certificates, cost estimate) are given, and what every builder gives back.
#pragma once

#include <vector>

#include "base/date.hpp"
#include "documents/document_data.hpp"
#include "documents/letterhead.hpp"
#include "documents/render_pdf.hpp"
#include "store/records/customer.hpp"
#include "store/records/invoicing_config.hpp"
#include "store/records/job.hpp"
#include "store/records/vehicle.hpp"

namespace korvanta::documents {

// Borrowed for the one builder call; the caller owns the records.
struct CaseDocumentContext {
  const store::InvoicingConfig& config;
  const store::Customer& customer;
  const store::Job& job;
  const store::Vehicle* vehicle = nullptr;  // none: the job has no vehicle
  const LogoImage* logo = nullptr;
  Date date{};  // the document's date: the UTC date of its generation
};

// A document ready for the renderer: the record and the images it names, the logo first.
struct BuiltDocument {
  DocumentData data;
  std::vector<DocumentAsset> assets;
};

// "Datum", "Auftrag", then "Kennzeichen" when the vehicle has a registration number.
std::vector<LabeledValue> info_rows(const CaseDocumentContext& context);

// The letterhead, sender line, recipient and info rows every case document begins with, titled,
// and with the letterhead's logo as the first asset; `sender` false leaves the sender line out.
BuiltDocument case_document_head(const CaseDocumentContext& context, std::string title, bool sender = true);

}  // namespace korvanta::documents
