// The commands of the damage calculation, the PDR settings and the work catalog.
#include <utility>

#include "core/pdr/calculation_service.hpp"
#include "core/pdr/draft_from_calculation.hpp"
#include "core/pdr/job_calculation.hpp"
#include "core/pdr/preview.hpp"
#include "core/pdr/settings_service.hpp"
#include "desktop/commands/body_frame.hpp"
#include "core/services/versioned_value_json.hpp"
#include "desktop/commands/command_row.hpp"
#include "store/records/panel_pricing_json.hpp"
#include "store/records/record_json.hpp"

namespace korvanta::desktop {

namespace {

namespace pdr = core::pdr;

// Needs neither the state nor the store: totals show for a calculation not yet saved, also while
// no database is open.
Outcome preview_calculation(Call& c) {
  // The only argument, read into the same type that save_calculation takes, so one payload shape
  // serves both commands.
  auto data = TRY(c.args.payload("data", read_json<store::CalculationData>));
  // Gives either the totals or a core error, and nothing is stored in either case.
  auto totals = pdr::preview_calculation(data);
  // No body frame runs here, so the core error has to be turned into a command error by hand
  // before it can leave as a rejection.
  if (!totals) return std::unexpected(Rejection(command_error_from_core(std::move(totals).error())));
  return JsonAnswer{to_compact_text(*totals)};
}

// Works in two steps: the first lambda writes the calculation, the second adds the totals to what
// was written. The arguments and both ids are checked before the frame starts, so a malformed id
// is refused without touching the store.
Outcome save_calculation(Call& c) {
  AppState* state = TRY(c.state());
  auto op_id = TRY(c.args.text("opId"));
  auto job_id = TRY(c.args.text("jobId"));
  // May be absent, and is then handed on as no version rather than as zero; the core function is
  // the one to judge it.
  auto expected_version = TRY(c.args.optional_version("expectedVersion"));
  auto data = TRY(c.args.payload("data", read_json<store::CalculationData>));
  const Identifier op = TRY(parse_id(op_id));
  const Identifier job = TRY(parse_id(job_id));
  return answer(run_write_body(
                    *state,
                    [&](store::Transaction& tx, const store::OperationContext& context) {
                      // The data is passed without a move, so the arguments stay whole after the
                      // call.
                      return pdr::job_calculation_save(tx, context, op, job, expected_version, data);
                    },
                    [](store::Transaction&, const store::OperationContext&, store::JobCalculation saved) {
                      // The totals are worked out from the record the write returned, not from the
                      // data that was sent. Neither the transaction nor the context is needed for
                      // that, so both stay unnamed.
                      return pdr::with_totals(std::move(saved));
                    }),
                pdr::saved_calculation_text);
}

// The tax code goes on as it was sent, untrimmed.
Outcome create_draft_from_calculation(Call& c) {
  // Takes only ids and a tax code, no calculation data: the draft is made from what is stored for
  // the job, so edits that were only previewed are not in it.
  AppState* state = TRY(c.state());
  auto op_id = TRY(c.args.text("opId"));
  auto job_id = TRY(c.args.text("jobId"));
  auto tax_code = TRY(c.args.text("taxCode"));
  const Identifier op = TRY(parse_id(op_id));
  const Identifier job = TRY(parse_id(job_id));
  return answer(run_write_body(*state,
                               [&](store::Transaction& tx, const store::OperationContext& context) {
                                 // The tax code is not checked in this handler, so a refusal of it
                                 // has to come from this call, and then reaches the caller as a
                                 // command error through the frame.
                                 return pdr::job_calculation_to_draft(tx, context, op, job, tax_code);
                               }),
                store::record_text<store::InvoiceDraft>);
}

// Takes no arguments; the organization comes from the operation context, so a caller cannot name
// another one.
Outcome get_pdr_settings(Call& c) {
  AppState* state = TRY(c.state());
  return answer(run_read_body(*state,
                              [](store::Store& store, const store::OperationContext& context) {
                                return pdr::read_txn_pdr_settings(store, context.organization_id);
                              }),
                pdr::pdr_settings_answer);
}

// Answers just the new version as a bare number, not the settings. A caller that wants the stored
// value has to ask get_pdr_settings.
Outcome update_pdr_settings(Call& c) {
  AppState* state = TRY(c.state());
  auto op_id = TRY(c.args.text("opId"));
  auto expected_version = TRY(c.args.optional_version("expectedVersion"));
  auto settings = TRY(c.args.payload("settings", read_json<store::PdrSettings>));
  // Comes after the payload is read, so settings that do not parse are refused before a malformed
  // operation id is.
  const Identifier op = TRY(parse_id(op_id));
  return answer(run_write_body(*state,
                               [&](store::Transaction& tx, const store::OperationContext& context) {
                                 return pdr::pdr_settings_update(tx, context, op, expected_version, settings);
                               }),
                setting_version_text);
}

// Shares its answer function with install_starter_catalog, so a change to that JSON form reaches
// both commands.
Outcome get_work_catalog(Call& c) {
  AppState* state = TRY(c.state());
  return answer(run_read_body(*state,
                              [](store::Store& store, const store::OperationContext& context) {
                                return pdr::read_txn_work_catalog(store, context.organization_id);
                              }),
                pdr::work_catalog_answer);
}

// Follows the same steps as update_pdr_settings and also answers a bare version number, while
// install_starter_catalog answers a whole catalog.
Outcome update_work_catalog(Call& c) {
  AppState* state = TRY(c.state());
  auto op_id = TRY(c.args.text("opId"));
  auto expected_version = TRY(c.args.optional_version("expectedVersion"));
  auto catalog = TRY(c.args.payload("catalog", read_json<store::WorkCatalog>));
  const Identifier op = TRY(parse_id(op_id));
  return answer(run_write_body(*state,
                               [&](store::Transaction& tx, const store::OperationContext& context) {
                                 // The whole catalog from the payload is handed over, with no
                                 // merging against the stored one in this handler.
                                 return pdr::work_catalog_update(tx, context, op, expected_version, catalog);
                               }),
                setting_version_text);
}

// Answers the catalog as it is after the install, also after a replay.
Outcome install_starter_catalog(Call& c) {
  // No expected version is read, unlike in update_work_catalog, so the caller need not have loaded
  // the catalog first.
  AppState* state = TRY(c.state());
  auto op_id = TRY(c.args.text("opId"));
  const Identifier op = TRY(parse_id(op_id));
  return answer(run_write_body(
                    *state,
                    [&](store::Transaction& tx, const store::OperationContext& context) {
                      // The number this returns goes to the second lambda, which ignores it,
                      // because the answer is the catalog itself.
                      return pdr::work_catalog_install_starter(tx, context, op);
                    },
                    [](store::Transaction& tx, const store::OperationContext& context, std::uint64_t) {
                      // Reads through the transaction the frame passes in, so the catalog answered
                      // is loaded within the same frame as the install and not by a separate read
                      // afterwards.
                      return pdr::load_work_catalog(tx, context.organization_id);
                    }),
                pdr::work_catalog_answer);
}

// The rows must agree with the handlers above in argument names, kinds and answer types. The
// commands that write take an opId; preview_calculation and the two get commands write nothing and
// take none. An optional_version may be left out by the caller.
constexpr CommandRow kRows[] = {
    {"preview_calculation", Runs::here, preview_calculation, {payload<store::CalculationData>("data")},
     answers<pdr::CalculationTotals>},
    {"save_calculation", Runs::here, save_calculation,
     {text("opId"), text("jobId"), optional_version("expectedVersion"), payload<store::CalculationData>("data")},
     answers<pdr::SavedCalculation>},
    {"create_draft_from_calculation", Runs::here, create_draft_from_calculation,
     {text("opId"), text("jobId"), text("taxCode")}, answers<store::InvoiceDraft>},
    {"get_pdr_settings", Runs::here, get_pdr_settings, {}, answers<pdr::PdrSettingsAnswer>},
    {"update_pdr_settings", Runs::here, update_pdr_settings,
     {text("opId"), optional_version("expectedVersion"), payload<store::PdrSettings>("settings")},
     answers<std::uint64_t>},
    {"get_work_catalog", Runs::here, get_work_catalog, {}, answers<pdr::WorkCatalogAnswer>},
    {"update_work_catalog", Runs::here, update_work_catalog,
     {text("opId"), optional_version("expectedVersion"), payload<store::WorkCatalog>("catalog")},
     answers<std::uint64_t>},
    {"install_starter_catalog", Runs::here, install_starter_catalog, {text("opId")}, answers<pdr::WorkCatalogAnswer>},
};

}  // namespace

// kRows has static storage duration, so it outlives this call and the rows stay valid for as long
// as the program runs.
CommandRows pdr_rows() { return kRows; }

}  // namespace korvanta::desktop
