// The case view: the one read model of a job's damage case with its calculation panel. The job as
// the job list shows it, the saved calculation (or a fresh one prepared from the PDR settings) with
// its totals, the saved revisions, the work catalog to pick from, whether PDR settings were ever
// saved, and how many photos the job shows.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "base/error.hpp"
#include "base/identifier.hpp"
#include "core/job_list.hpp"
#include "core/pdr/job_calculation.hpp"
#include "core/pdr/settings.hpp"
#include "core/pdr/totals.hpp"
#include "core/pdr/work_catalog.hpp"
#include "store/records/field_table.hpp"
#include "store/rows/calculation_rows.hpp"
#include "store/store.hpp"

namespace korvanta::core {

struct CaseView {
  JobListItem job;
  // None while the job has no saved calculation.
  std::optional<std::uint64_t> calculation_version;
  store::CalculationData data;
  pdr::CalculationTotals totals;
  // Newest first; empty while nothing is saved.
  std::vector<store::CalculationRevisionRow> revisions;
  store::WorkCatalog catalog;
  std::optional<std::uint64_t> catalog_version;
  bool settings_configured = false;
  std::uint64_t photo_count = 0;
};

// What a job without a saved calculation starts from: the settings' labour unit, rates and
// percentages, consumables not applied, no panels, no items, no incidentals.
store::CalculationData fresh_calculation_data(const store::PdrSettings& settings);

// The view of the organization's job, none when there is no such job. The caller holds the store
// for the whole read; the two settings are read in a read transaction each, everything else on the
// connection. A stored setting that does not read or totals out of range fail the whole view.
Result<std::optional<CaseView>> run_get_case(store::Store& store, const Identifier& organization_id,
                                             const Identifier& job_id);

// {job, calculation_version, data, totals, revisions, catalog, catalog_version,
//  settings_configured, photo_count}; each revision {version, net_total, saved_at, saved_by}
// (the field lists below).
std::string write_case_view(const CaseView& view);

}  // namespace korvanta::core

namespace korvanta::store {

template <>
struct RecordFields<CalculationRevisionRow> {
  using V = CalculationRevisionRow;
  static constexpr std::string_view name = "CalculationRevision";
  static constexpr std::tuple fields{member_field<&V::version>("version"), member_field<&V::net_total>("net_total"),
                                     member_field<&V::saved_at>("saved_at"), member_field<&V::saved_by>("saved_by")};
};

template <>
struct RecordFields<core::CaseView> {
  using V = core::CaseView;
  static constexpr std::string_view name = "CaseRecord";
  static constexpr std::tuple fields{
      member_field<&V::job>("job"),
      member_field<&V::calculation_version>("calculation_version"),
      member_field<&V::data>("data"),
      member_field<&V::totals>("totals"),
      member_field<&V::revisions>("revisions"),
      member_field<&V::catalog>("catalog"),
      member_field<&V::catalog_version>("catalog_version"),
      member_field<&V::settings_configured>("settings_configured"),
      member_field<&V::photo_count>("photo_count"),
  };
};

}  // namespace korvanta::store
