// The figures of the workshop: the start screen's dashboard, the statistics of a period and their
// PDF report.
#include <fmt/format.h>

#include <string>
#include <string_view>

#include "base/timestamp.hpp"
#include "core/dashboard.hpp"
#include "core/document_settings.hpp"
#include "core/invoice/settings.hpp"
#include "core/statistics.hpp"
#include "desktop/commands/body_frame.hpp"
#include "desktop/commands/command_row.hpp"
#include "desktop/commands/save_copy.hpp"
#include "documents/logo.hpp"
#include "documents/render_pdf.hpp"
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

struct RenderedReport {
  std::string pdf;
  std::string file_name;
};

// Everything that can refuse the report happens before any dialog: the period, before the store;
// then here the figures, the invoicing configuration (none saved yet: "invoicing_not_configured"),
// the document settings and their logo, the rendering. The store is held throughout and released
// before the dialog opens.
CommandResult<RenderedReport> render_statistics_report(AppState& state, const core::StatisticsPeriod& period) {
  return run_store_body(
      state, [&](store::Store& store, const store::OperationContext& context) -> CommandResult<RenderedReport> {
        const auto report = TRY(mapped(core::compute_statistics(store, context.organization_id, period)));
        const auto config = TRY(mapped(store::read_transaction(
            store, [&](store::Transaction& tx) { return core::invoice::load_invoicing_config(tx, context); })));
        const auto settings = TRY(mapped(store::read_transaction(
            store, [&](store::Transaction& tx) { return core::load_document_settings(tx, context.organization_id); })));
        const auto logo = TRY(mapped(documents::load_logo_asset(store, settings.value)));
        const auto built = documents::build_statistics_report(report, config.config.issuer, logo ? &*logo : nullptr,
                                                              timestamp_date(context.at));
        auto pdf = documents::render_pdf(built.data, built.assets);
        if (!pdf) return std::unexpected(pdf_render_error(pdf.error()));
        return RenderedReport{std::move(*pdf),
                              fmt::format("Auswertung {} bis {}.pdf", fmt_date(report.from), fmt_date(report.to))};
      });
}

// The file is written over any old one and then opened; a failed opening leaves it written.
Outcome statistics_report(Call& c) {
  AppState* state = TRY(c.state());
  auto from = TRY(c.args.text("from"));
  auto to = TRY(c.args.text("to"));
  const auto period = TRY(mapped(core::statistics_period(from, to)));
  auto rendered = render_statistics_report(*state, period);
  if (!rendered) return std::unexpected(Rejection(rendered.error()));
  auto saved = save_user_copy(c, "Bericht speichern", rendered->file_name, {{"PDF", {"pdf"}}}, rendered->pdf);
  if (!saved) return std::unexpected(Rejection(saved.error()));
  if (!*saved) return JsonAnswer{"null"};
  if (auto opened = c.app().open_path(**saved); !opened) {
    return std::unexpected(Rejection(command_error_with_message(CommandErrorKind::Io, "open_failed", opened.error())));
  }
  return JsonAnswer{saved_path_text(*saved)};
}

constexpr CommandRow kRows[] = {
    {"dashboard", Runs::here, dashboard},
    {"statistics", Runs::here, statistics},
    {"statistics_report", Runs::pool, statistics_report},
};

}  // namespace

CommandRows statistics_rows() { return kRows; }

}  // namespace korvanta::desktop
