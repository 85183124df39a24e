// The documents of a repair case, each a pure function of its inputs: they touch neither the store
// nor the disk and give the record with its images, or the error of a calculation.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "base/error.hpp"
#include "core/pdr/job_calculation.hpp"
#include "documents/case_document.hpp"
#include "store/records/panel.hpp"

namespace korvanta::documents {

// "Reparaturauftrag": vehicle and damage with the insurance details, the work to be done, dates,
// place and the calculated net cost ("{} (Kalkulation Version {})"), the order terms in small type,
// two signature lines. A calculation whose totals leave the range of an amount fails the document.
Result<BuiltDocument> build_repair_order(const CaseDocumentContext& context,
                                         const store::JobCalculation* calculation,
                                         const std::optional<std::string>& terms);

// One photo of a photo report: what its record says of it, and the JPEG to print (the caller's
// thumbnail, already fitted to the page; the builder neither reads nor scales images).
struct ReportPhoto {
  std::optional<store::Panel> panel;
  std::optional<std::string> caption;
  std::string original_name;  // the caption of a photo that has none
  std::string image;
};

// "Fotobericht": the vehicle and case facts, then one photos section per panel in panel order
// ("Allgemein", the photos without a panel, last), each photo at "/img/photo-{n}.jpg" with n its
// place in `photos`. No photos is the rule "no_photos", before anything is built.
Result<BuiltDocument> build_photo_report(const CaseDocumentContext& context, const std::vector<ReportPhoto>& photos);

// "Abnahmebestätigung": the vehicle facts without insurance and the repair end, write-in lines for
// the mileage and the defects, three signatures.
BuiltDocument build_acceptance_document(const CaseDocumentContext& context);

// "Übergabeprotokoll": the vehicle facts without insurance, write-in lines, the checklist of what
// is handed over, three signatures.
BuiltDocument build_handover_protocol(const CaseDocumentContext& context);

// "Kostenvoranschlag": the calculation's estimate lines, every one under `tax_code`, priced by the
// invoice calculation of the context's configuration, so the estimate shows what an invoice of it
// would. A calculation without lines is the rule "calculation_empty", checked before the prices;
// the failures of pricing (an unknown tax code, an amount out of range) come back unchanged.
Result<BuiltDocument> build_cost_estimate(const CaseDocumentContext& context,
                                          const store::JobCalculation& calculation, std::string_view tax_code,
                                          const std::optional<std::string>& note);

}  // namespace korvanta::documents
