// A generated case document built from the plan its service made: the builder of the plan's kind,
// handed what the plan loaded.
#pragma once

#include "base/error.hpp"
#include "core/case_documents.hpp"
#include "documents/case_document.hpp"

namespace korvanta::documents {

// The builder's refusals come back unchanged ("calculation_empty", "no_photos", the pricing's);
// a plan of a kind that is not generated is "document_source_mismatch".
Result<BuiltDocument> build_generated_document(const core::CaseDocumentPlan& plan);

}  // namespace korvanta::documents
