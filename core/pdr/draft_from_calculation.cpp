/*
 * Turns a job's saved calculation into a new invoice draft inside one recorded action. The job,
 * tax code and calculation are checked first, build_estimate_lines makes the lines, and only then
 * is the draft built, inserted and entered in the change record. The calculation itself is only
 * read.
 */
#include "core/pdr/draft_from_calculation.hpp"

#include <string>
#include <utility>

#include "core/invoice/settings_service.hpp"
#include "core/pdr/estimate_lines.hpp"
#include "core/pdr/job_calculation.hpp"
#include "core/services/change_record.hpp"
#include "core/services/helpers.hpp"
#include "core/services/operation_frame.hpp"
#include "store/records/panel_pricing_json.hpp"
#include "store/records/record_json.hpp"
#include "store/rows/calculation_rows.hpp"
#include "store/rows/record_row_json.hpp"

namespace korvanta::core::pdr {

Result<store::InvoiceDraft> job_calculation_to_draft(store::Transaction& tx, const store::OperationContext& context,
                                                     const Identifier& operation_id, const Identifier& job_id,
                                                     std::string_view tax_code) {
  const Json request = {{"job_id", uuid_string(job_id)}, {"tax_code", std::string(tax_code)}};
  return run_action(
      tx, context, operation_id, kCalculationToDraftAction, request, [&](ActionScope& scope) -> Result<store::InvoiceDraft> {
        const store::Job job = TRY(load_or_not_found<store::Job>(scope.tx(), context, job_id));
        // This is the only status refused here; job_status_frozen is not asked, so being billed or
        // paid does not stop a draft.
        if (job.status == store::JobStatus::storniert) return std::unexpected(CoreError::rule("job_cancelled"));
        const VersionedValue<store::InvoicingConfig> config = TRY(invoice::load_invoicing_config(scope.tx(), context));
        if (invoice::find_tax_code(config.value.tax_codes, tax_code) == nullptr) {
          return std::unexpected(CoreError::validation({{"tax_code", "unknown"}}));
        }
        auto calculation = TRY(store::find_job_calculation(scope.tx(), context.organization_id, job_id));
        if (!calculation) return std::unexpected(CoreError::rule("calculation_missing"));
        auto lines = TRY(build_estimate_lines(calculation->data, tax_code));
        // Judged by lines, not by amounts: one panel priced at zero still gives a line and so a
        // draft, while a calculation without panels, items or charges gives none.
        if (lines.empty()) return std::unexpected(CoreError::rule("calculation_empty"));

        store::InvoiceDraftData data;
        data.customer_id = job.data.customer_id;
        data.job_id = job.id;
        data.service_date = job.data.case_details.repair_end ? job.data.case_details.repair_end : local_date(context.at);
        data.lines = std::move(lines);
        store::InvoiceDraft draft = TRY(invoice::new_invoice_draft(context, std::move(data)));
        TRY(store::insert_row(scope.tx(), draft));
        // Ties the draft to the exact version it was built from, as a later save raises the
        // version of the same calculation record.
        Json details = {{"calculation_version", calculation->meta.version},
                        {"from_calculation", uuid_string(calculation->id)}};
        TRY(scope.record(record_entity_change(EntityType::invoice_draft, draft, ChangeAction::created, std::move(details))));
        return draft;
      });
}

}  // namespace korvanta::core::pdr
