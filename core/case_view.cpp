/*
 * Gathers what is known about one job into a single CaseView and turns that view into JSON text.
 * run_get_case looks the job up first, then reads settings and catalog, and then takes the
 * calculation data from the saved record or from fresh_calculation_data. The totals are computed
 * from that data on each call, so saved and fresh calculations take the same path.
 */
#include "core/case_view.hpp"

#include <utility>

#include "core/pdr/job_calculation.hpp"
#include "core/pdr/settings_service.hpp"
#include "core/pdr/totals_json.hpp"
#include "store/queries/job_items.hpp"
#include "store/queries/photo_count.hpp"
#include "store/records/panel_pricing_json.hpp"
#include "store/records/record_json.hpp"
#include "store/rows/calculation_rows.hpp"
#include "store/rows/record_row.hpp"
#include "store/rows/record_row_json.hpp"

namespace korvanta::core {

store::CalculationData fresh_calculation_data(const store::PdrSettings& settings) {
  store::CalculationData data;
  data.labour_unit = settings.labour_unit;
  data.hourly_rate = settings.hourly_rate;
  data.aluminium_surcharge_percent = settings.aluminium_surcharge_percent;
  data.adhesive_surcharge_percent = settings.adhesive_surcharge_percent;
  data.consumables_percent = settings.consumables_percent;
  // The percentage is copied while the switch stays off, so applying consumables later needs only
  // this flag.
  data.apply_consumables = false;
  data.rates = settings.rates;
  return data;
}

Result<std::optional<CaseView>> run_get_case(store::Store& store, const Identifier& organization_id,
                                             const Identifier& job_id) {
  auto job = TRY(store::find_job_with_names(store.connection, organization_id, job_id));
  // An unknown job is a success holding an empty optional; a failed lookup has already returned as
  // an error.
  if (!job) return std::optional<CaseView>();

  CaseView view;
  const auto settings = TRY(pdr::read_txn_pdr_settings(store, organization_id));
  auto catalog = TRY(pdr::read_txn_work_catalog(store, organization_id));
  // Only a version shows that settings were saved; settings.value is used below with or without
  // one.
  view.settings_configured = settings.version.has_value();
  view.catalog = std::move(catalog.value);
  view.catalog_version = catalog.version;

  auto calculation = TRY(store::find_job_calculation(store.connection, organization_id, job_id));
  if (calculation) {
    // Revisions are found through the calculation's id, so without a calculation the list and
    // calculation_version keep their empty defaults.
    view.revisions = TRY(store::list_calculation_revisions(store.connection, calculation->id));
    view.calculation_version = calculation->meta.version;
    view.data = std::move(calculation->data);
  } else {
    view.data = fresh_calculation_data(settings.value);
  }

  view.job = job_list_item(std::move(*job));
  // Must follow both branches above, since it prices whatever view.data now holds.
  view.totals = TRY(pdr::calculate_totals(view.data));
  view.photo_count = TRY(store::count_active_photos(store.connection, organization_id, job_id));
  return std::optional<CaseView>(std::move(view));
}

// The job is written by the job list's own writer, as the list writes it.
std::string write_case_view(const CaseView& view) { return json_text(view); }

}  // namespace korvanta::core
