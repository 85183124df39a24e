// The figures of the workshop: the start screen's dashboard, the statistics of a period and their
// PDF report.
#include <string>

#include "core/dashboard.hpp"
#include "core/statistics.hpp"
#include "desktop/commands/body_frame.hpp"
#include "desktop/commands/command_row.hpp"
#include "desktop/commands/rendered_pdf.hpp"
#include "desktop/commands/save_copy.hpp"
#include "documents/statistics_report.hpp"

namespace korvanta::desktop {

namespace {

Outcome dashboard(Call& c) {
  AppState* state = TRY(c.state());
  return answer(run_read_body(*state,
                              [](store::Store& store, const store::OperationContext& context) {
                                return core::compute_dashboard(store.connection, context.organization_id);
                              }),
                core::write_dashboard);
}

// The period is judged before the store is looked at: an impossible date is refused also while no
// database is open.
Outcome statistics(Call& c) {
  AppState* state = TRY(c.state());
  auto from = TRY(c.args.text("from"));
  auto to = TRY(c.args.text("to"));
  const auto period = TRY(mapped(core::statistics_period(from, to)));
  return answer(run_read_body(*state,
                              [&](store::Store& store, const store::OperationContext& context) {
                                return core::compute_statistics(store, context.organization_id, period);
                              }),
                core::write_statistics_report);
}

// Everything that can refuse the report happens before any dialog: the period, the figures and
// what the report prints beside them, read under one hold of the store, then the rendering. The
// file is written over any old one and then opened; a failed opening leaves it written.
Outcome statistics_report(Call& c) {
  AppState* state = TRY(c.state());
  auto from = TRY(c.args.text("from"));
  auto to = TRY(c.args.text("to"));
  const auto period = TRY(mapped(core::statistics_period(from, to)));
  const auto sources = TRY(run_read_body(*state, [&](store::Store& store, const store::OperationContext& context) {
    return core::statistics_report_sources(store, context, period);
  }));
  const std::string pdf = TRY(rendered_pdf(documents::build_statistics_report(
      sources.report, sources.issuer, sources.logo ? &*sources.logo : nullptr, sources.created)));
  auto saved = TRY(save_user_copy(c, "Bericht speichern", core::statistics_report_file_name(period),
                                  {{"PDF", {"pdf"}}}, pdf));
  if (!saved) return JsonAnswer{"null"};
  if (auto opened = c.app().open_path(*saved); !opened) {
    return std::unexpected(Rejection(command_error(CommandErrorKind::Io, "open_failed", opened.error().text)));
  }
  return JsonAnswer{saved_path_text(saved)};
}

constexpr CommandRow kRows[] = {
    {"dashboard", Runs::here, dashboard, {}, answers<core::DashboardCounts>},
    {"statistics", Runs::here, statistics, {text("from"), text("to")}, answers<core::StatisticsReport>},
    {"statistics_report", Runs::pool, statistics_report, {text("from"), text("to")},
     answers<std::optional<std::string>>},
};

}  // namespace

CommandRows statistics_rows() { return kRows; }

}  // namespace korvanta::desktop
