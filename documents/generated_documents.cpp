/*
 * Picks the builder for a plan's kind and passes it the data the plan already holds; nothing is
 * loaded here. Each kind that has a builder returns from inside the switch, so leaving the switch
 * means that the plan cannot be built and ends in the one refusal at the bottom.
 */
#include "documents/generated_documents.hpp"

#include <vector>

#include "documents/case_builders.hpp"

namespace korvanta::documents {

Result<BuiltDocument> build_generated_document(const core::CaseDocumentPlan& plan) {
  // The optional parts become pointers into `plan`, null when absent, so they are valid only as
  // long as the plan is.
  const CaseDocumentContext context{plan.config,
                                    plan.customer,
                                    plan.job,
                                    plan.vehicle ? &*plan.vehicle : nullptr,
                                    plan.logo ? &*plan.logo : nullptr,
                                    plan.date};
  const store::JobCalculation* calculation = plan.calculation ? &*plan.calculation : nullptr;
  switch (plan.kind) {
    case store::CaseDocumentKind::estimate:
      // An estimate cannot do without a calculation, while the repair order below takes the
      // pointer even when it is null.
      if (calculation == nullptr) break;
      return build_cost_estimate(context, *calculation, plan.tax_code, plan.note);
    case store::CaseDocumentKind::repair_order:
      return build_repair_order(context, calculation, plan.repair_order_terms);
    case store::CaseDocumentKind::photo_report: {
      std::vector<ReportPhoto> photos;
      photos.reserve(plan.photos.size());
      for (const auto& [photo, image] : plan.photos) {
        photos.push_back({photo.data.panel, photo.data.caption, photo.original_name, image});
      }
      return build_photo_report(context, photos);
    }
    case store::CaseDocumentKind::acceptance:
      return build_acceptance_document(context);
    case store::CaseDocumentKind::handover:
      return build_handover_protocol(context);
    // Listed one by one instead of under a default, so that the compiler can warn when a new kind
    // is not handled.
    case store::CaseDocumentKind::invoice:
    case store::CaseDocumentKind::cancellation:
    case store::CaseDocumentKind::reminder:
    case store::CaseDocumentKind::upload:
      break;
  }
  return std::unexpected(CoreError::rule("document_source_mismatch"));
}

}  // namespace korvanta::documents
