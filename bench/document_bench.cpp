// A warm ten-page invoice (fonts written and loaded, the thread's font map made), counted per page:
// BM_invoice_pages is the renderer on the same invoice again, as a repeated generation renders it;
// BM_invoice_pages_fresh a new invoice every time, its descriptions and amounts its own, the rest
// (labels, positions, units, tax rates) what every invoice shares; BM_invoice_pages_floor is pango
// and cairo alone setting the texts into a PDF of as many pages, one layout per text at a fixed
// place, without the page design. The ratios to the floor are what the layout adds; all run in
// the same process on the same machine.
//
// BM_invoice_large_logo is a one-page invoice with a logo of the largest accepted sides (a drawn
// 16000 x 12000 PNG of about 190 KB), beside its floor BM_invoice_small_logo, the same invoice
// with a 300 x 100 logo: the logo is decoded once, at its print size, so the two should take about
// the same. The large one's first render, which decodes the logo (as choosing it does), is reported
// as the counters first_render_ms and its growth of the process's peak memory, peak_growth_MB.
//
// BM_invoice_large_logo_after_restart is the first document of a process that starts with the
// logo chosen before: each iteration forgets the logos decoded in this process, so the render finds
// only what the cache folder kept. Its floor is BM_invoice_small_logo_after_restart, the same for
// the small logo. The benchmark keeps its fonts and logos in a cache folder of its own, empty at
// its start, so that first_render_ms is always the decoding one.
#include <benchmark/benchmark.h>

#include <cairo-pdf.h>
#include <pango/pangocairo.h>
#include <sys/resource.h>

#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "documents/document_images.hpp"
#include "documents/pango_text.hpp"
#include "documents/page_layout.hpp"
#include "documents/issued_builders.hpp"
#include "documents/render_pdf.hpp"
#include "store/tests/image_fixtures.hpp"

namespace {

using namespace korvanta::documents;

constexpr std::size_t kPages = 10;

// The cache folder of this run, made before anything renders and removed at its end.
class OwnCacheFolder {
 public:
  OwnCacheFolder()
      : folder_(std::filesystem::temp_directory_path() / ("korvanta-document-bench-" + std::to_string(::getpid()))) {
    std::filesystem::remove_all(folder_);
    setenv("XDG_CACHE_HOME", folder_.c_str(), 1);
  }
  ~OwnCacheFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }

 private:
  std::filesystem::path folder_;
};
const OwnCacheFolder own_cache_folder;

// An issued invoice of `lines` lines, as its PDF is made: the snapshot through the invoice builder.
// Each `variant` has descriptions and amounts of its own.
BuiltDocument invoice_document(std::size_t lines, std::size_t variant = 0, const LogoImage* logo = nullptr) {
  namespace store = korvanta::store;
  store::DocumentSnapshot s;
  s.document_number = "RE-2025-0042";
  s.issue_date = {2025, 3, 5};
  s.service_date = {2025, 3, 4};
  s.due_date = korvanta::Date{2025, 3, 19};
  s.issuer = {.name = "Dellenwerk Berlin GmbH", .street = "Hauptstraße 1", .postal_code = "12345", .city = "Berlin",
              .country_code = "DE", .tax_number = "12/345/67890", .vat_id = "DE123456789",
              .email = "info@dellenwerk.de", .phone = "030 1234567", .website = "www.dellenwerk.de",
              .bank = store::BankAccount{"Dellenwerk Berlin GmbH", "DE02 1203 0000 0000 2020 51", "BYLADEM1001",
                                         std::nullopt}};
  s.recipient = {.name = "Anna Müller", .company_name = "Autohaus Müller & Söhne KG", .street = "Lindenallee 12",
                 .postal_code = "10115", .city = "Berlin", .country_code = "DE"};
  s.job_number = "A-2025-0107";
  s.vehicle = store::VehicleSnapshot{"Volkswagen", "Golf", "B-DW 1234", std::nullopt};
  for (std::size_t i = 1; i <= lines; ++i) {
    // Every line its own description and amounts; quantities, units and the tax rate repeat, as they do.
    store::CalculatedLine line;
    line.position = static_cast<std::uint32_t>(i);
    line.description = variant == 0 ? fmt::format("Ausbeulen ohne Lackieren: Tür vorne links ({} Dellen)", i)
                                    : fmt::format("Ausbeulen ohne Lackieren: Tür vorne links ({} Dellen, {})", i, variant);
    line.quantity = *korvanta::Decimal::parse(i % 3 == 0 ? "2" : "1.5");
    line.unit = "Std.";
    line.unit_price = static_cast<korvanta::Money>(10000 + (i * 3737 + variant * 7919) % 90000);
    line.discount_percent = *korvanta::Decimal::parse(i % 10 == 0 ? "10" : "0");
    line.net = static_cast<korvanta::Money>(15000 + (i * 5353 + variant * 6151) % 90000);
    line.tax_code = "S19";
    line.tax_rate_percent = *korvanta::Decimal::parse("19.00");
    s.lines.push_back(std::move(line));
  }
  s.tax_groups = {{"S19", "USt 19 %", store::TaxTreatment::taxable, *korvanta::Decimal::parse("19.00"), 9999900, 1899981}};
  s.totals = {9999900, 1899981, 11899881};
  return build_invoice_document(s, logo);
}

DocumentData invoice(std::size_t lines, std::size_t variant = 0) { return invoice_document(lines, variant).data; }

// The most rows of an invoice that still fit ten pages.
std::size_t ten_page_rows() {
  auto shaper = PangoShaper::for_this_thread();
  auto pages = [&](std::size_t rows) {
    return lay_out_document(invoice(rows), [](std::string_view) { return std::nullopt; }, **shaper).size();
  };
  std::size_t rows = 100;
  while (pages(rows) <= kPages) rows += 20;
  while (pages(rows) > kPages) --rows;
  return rows;
}

DocumentData ten_page_invoice() { return invoice(ten_page_rows()); }

// The figures per page: the items processed and the time a page took.
void count_pages(benchmark::State& state) {
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * kPages));
  state.counters["time_per_page"] =
      benchmark::Counter(static_cast<double>(state.iterations() * kPages),
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert, benchmark::Counter::kIs1000);
}

void BM_invoice_pages(benchmark::State& state) {
  const DocumentData data = ten_page_invoice();
  if (!render_pdf(data, {})) state.SkipWithError("render failed");
  for (auto _ : state) {
    auto pdf = render_pdf(data, {});
    benchmark::DoNotOptimize(pdf);
  }
  count_pages(state);
}
BENCHMARK(BM_invoice_pages)->Unit(benchmark::kMillisecond);

void BM_invoice_pages_fresh(benchmark::State& state) {
  const std::size_t rows = ten_page_rows();
  if (!render_pdf(invoice(rows), {})) state.SkipWithError("render failed");
  std::size_t variant = 0;
  for (auto _ : state) {
    state.PauseTiming();
    const DocumentData data = invoice(rows, ++variant);
    state.ResumeTiming();
    auto pdf = render_pdf(data, {});
    benchmark::DoNotOptimize(pdf);
  }
  count_pages(state);
}
BENCHMARK(BM_invoice_pages_fresh)->Unit(benchmark::kMillisecond);

cairo_status_t discard(void*, const unsigned char*, unsigned int) { return CAIRO_STATUS_SUCCESS; }

void BM_invoice_pages_floor(benchmark::State& state) {
  const DocumentData data = ten_page_invoice();
  const auto& table = std::get<TableSection>(data.sections[1]);  // after the vehicle's facts
  const std::size_t per_page = (table.rows.size() + kPages - 1) / kPages;
  // The renderer's own fonts and font map.
  PangoFontMap* map = *thread_font_map();
  PangoFontDescription* font = pango_font_description_from_string("Source Sans 3 10");
  for (auto _ : state) {
    cairo_surface_t* surface = cairo_pdf_surface_create_for_stream(discard, nullptr, kPageWidth, kPageHeight);
    cairo_t* cr = cairo_create(surface);
    PangoContext* context = pango_font_map_create_context(map);
    pango_cairo_context_set_resolution(context, 72.0);
    auto show = [&](const std::string& text, double x, double y) {
      PangoLayout* layout = pango_layout_new(context);
      pango_layout_set_font_description(layout, font);
      pango_layout_set_text(layout, text.data(), static_cast<int>(text.size()));
      cairo_move_to(cr, x, y);
      pango_cairo_show_layout(cr, layout);
      g_object_unref(layout);
    };
    for (std::size_t p = 0; p < kPages; ++p) {
      double y = 50;
      for (const auto& column : table.columns) show(column.label, 70, y);
      for (std::size_t r = p * per_page; r < std::min(table.rows.size(), (p + 1) * per_page); ++r) {
        y += 20;
        double x = 70;
        for (const auto& cell : table.rows[r]) {
          show(cell, x, y);
          x += 70;
        }
      }
      for (const auto& column : data.letterhead.footer) {
        for (const auto& line : column) show(line, 70, 780);
      }
      show(fmt::format("Seite {} von {}", p + 1, kPages), 480, 820);
      cairo_show_page(cr);
    }
    g_object_unref(context);
    cairo_destroy(cr);
    cairo_surface_finish(surface);
    cairo_surface_destroy(surface);
  }
  pango_font_description_free(font);
  count_pages(state);
}
BENCHMARK(BM_invoice_pages_floor)->Unit(benchmark::kMillisecond);

namespace fixtures = korvanta::store::testing;

double peak_rss_mb() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

// A one-page invoice with a PNG logo, rendered once when it is made: that first render decodes
// the logo, every later one finds it kept. Made once per process, as the benchmark library calls a
// benchmark several times.
struct LogoInvoice {
  BuiltDocument document;
  double png_kb = 0;
  double first_render_ms = 0;
  double peak_growth_mb = 0;
  bool rendered = false;

  explicit LogoInvoice(const std::string& png) : png_kb(static_cast<double>(png.size()) / 1024.0) {
    const LogoImage logo{png, korvanta::store::images::MediaType::png};
    document = invoice_document(12, 0, &logo);
    const double rss_before = peak_rss_mb();
    const auto started = std::chrono::steady_clock::now();
    rendered = render_pdf(document.data, document.assets).has_value();
    first_render_ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
    peak_growth_mb = peak_rss_mb() - rss_before;
  }
};

void render_with_logo(benchmark::State& state, const LogoInvoice& invoice) {
  if (!invoice.rendered) state.SkipWithError("render failed");
  for (auto _ : state) {
    auto pdf = render_pdf(invoice.document.data, invoice.document.assets);
    benchmark::DoNotOptimize(pdf);
  }
  state.counters["first_render_ms"] = invoice.first_render_ms;
  state.counters["peak_growth_MB"] = invoice.peak_growth_mb;
  state.counters["logo_KB"] = invoice.png_kb;
}

const LogoInvoice& small_logo_invoice() {
  static const LogoInvoice invoice(fixtures::png_file(fixtures::quadrants(
      300, 100, {fixtures::red, fixtures::green, fixtures::blue, fixtures::white}, korvanta::store::images::PixelLayout::rgb)));
  return invoice;
}

const LogoInvoice& large_logo_invoice() {
  static const LogoInvoice invoice(
      fixtures::palette_png_file(16000, 12000, {fixtures::red, fixtures::green, fixtures::blue, fixtures::white}));
  return invoice;
}

void BM_invoice_small_logo(benchmark::State& state) { render_with_logo(state, small_logo_invoice()); }
BENCHMARK(BM_invoice_small_logo)->Unit(benchmark::kMillisecond);

void BM_invoice_large_logo(benchmark::State& state) { render_with_logo(state, large_logo_invoice()); }
BENCHMARK(BM_invoice_large_logo)->Unit(benchmark::kMillisecond);

void render_after_restart(benchmark::State& state, const LogoInvoice& invoice) {
  if (!invoice.rendered) state.SkipWithError("render failed");
  for (auto _ : state) {
    state.PauseTiming();
    forget_decoded_logos();
    state.ResumeTiming();
    auto pdf = render_pdf(invoice.document.data, invoice.document.assets);
    benchmark::DoNotOptimize(pdf);
  }
  state.counters["logo_KB"] = invoice.png_kb;
}

void BM_invoice_small_logo_after_restart(benchmark::State& state) {
  render_after_restart(state, small_logo_invoice());
}
BENCHMARK(BM_invoice_small_logo_after_restart)->Unit(benchmark::kMillisecond);

void BM_invoice_large_logo_after_restart(benchmark::State& state) {
  render_after_restart(state, large_logo_invoice());
}
BENCHMARK(BM_invoice_large_logo_after_restart)->Unit(benchmark::kMillisecond);

}  // namespace
