// The accounting and statistics commands: the dashboard, statistics and their report, the
// accounting export and its account mapping.
// Rows whose service is not built yet take their arguments and answer "not_implemented".
#include "desktop/commands/command_row.hpp"

namespace korvanta::desktop {

namespace {

Outcome dashboard(Call& c) {
  TRY(c.state());
  return unwired(c);
}

Outcome statistics(Call& c) {
  TRY(c.state());
  TRY(c.args.text("from"));
  TRY(c.args.text("to"));
  return unwired(c);
}

Outcome statistics_report(Call& c) {
  TRY(c.state());
  TRY(c.args.text("from"));
  TRY(c.args.text("to"));
  return unwired(c);
}

Outcome preview_export(Call& c) {
  TRY(c.state());
  TRY(c.args.payload("request", record_form("ExportRequest")));
  return unwired(c);
}

Outcome execute_export(Call& c) {
  TRY(c.state());
  TRY(c.args.text("opId"));
  TRY(c.args.payload("request", record_form("ExportRequest")));
  return unwired(c);
}

Outcome export_history(Call& c) {
  TRY(c.state());
  return unwired(c);
}

Outcome get_account_mapping(Call& c) {
  TRY(c.state());
  return unwired(c);
}

Outcome update_account_mapping(Call& c) {
  TRY(c.state());
  TRY(c.args.text("opId"));
  TRY(c.args.optional_version("expectedVersion"));
  TRY(c.args.payload("mapping", record_form("AccountMapping")));
  return unwired(c);
}

Outcome save_export(Call& c) {
  TRY(c.state());
  TRY(c.args.text("id"));
  return unwired(c);
}

constexpr CommandRow kRows[] = {
    {"dashboard", Runs::here, dashboard},
    {"statistics", Runs::here, statistics},
    {"statistics_report", Runs::pool, statistics_report},
    {"preview_export", Runs::here, preview_export},
    {"execute_export", Runs::here, execute_export},
    {"export_history", Runs::here, export_history},
    {"get_account_mapping", Runs::here, get_account_mapping},
    {"update_account_mapping", Runs::here, update_account_mapping},
    {"save_export", Runs::pool, save_export},
};

}  // namespace

CommandRows accounting_rows() { return kRows; }

}  // namespace korvanta::desktop
