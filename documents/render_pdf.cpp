/*
 * Draws a document record as a PDF into a string. Images and bars are checked first, so a refused
 * record costs no layout; then the layout, using the calling thread's shaper, yields pages of
 * drawing operations, which are painted through cairo in order. The decoded images are shared by
 * the check, the layout and the painting. Failures before drawing are reported as layout errors,
 * those of cairo as export errors.
 */
#include "documents/render_pdf.hpp"

#include <cairo-pdf.h>
#include <cairo.h>

#include <cmath>
#include <memory>
#include <vector>

#include <fmt/format.h>

#include "documents/document_images.hpp"
#include "documents/page_layout.hpp"
#include "documents/pango_text.hpp"

namespace korvanta::documents {

namespace {

// Joins the lambdas given to it into one callable for std::visit. The visit in paint names each
// type it takes, so a new kind of drawing operation does not compile there until it gets a lambda.
template <class... F>
struct Overloaded : F... {
  using F::operator()...;
};

RenderError layout_failure(std::string text) { return RenderError{RenderErrorKind::layout, std::move(text)}; }

std::string joined(const std::vector<std::string>& findings) { return fmt::format("{}", fmt::join(findings, "; ")); }

// Every image the record names, decoded, and every bar checked, before anything is laid out; the
// findings in the order of the record.
std::vector<std::string> check_record(const DocumentData& data, DocumentImages& images) {
  std::vector<std::string> findings;
  // An empty optional means the image was accepted; a text is the reason for refusing it.
  auto note = [&](std::optional<std::string> refused) {
    if (refused) findings.push_back(std::move(*refused));
  };
  if (data.letterhead.logo) note(images.add_logo(*data.letterhead.logo));
  for (const auto& section : data.sections) {
    if (const auto* photos = std::get_if<PhotosSection>(&section)) {
      for (const auto& item : photos->items) note(images.add(item.image));
    } else if (const auto* bars = std::get_if<BarsSection>(&section)) {
      for (const auto& bar : bars->bars) {
        if (!std::isfinite(bar.share)) findings.push_back(fmt::format("the bar \"{}\" has no finite share", bar.label));
      }
    }
  }
  return findings;
}

// Cairo hands over the file in pieces as it writes, also while finishing; closure is the string
// given when the surface was made.
cairo_status_t append_to(void* closure, const unsigned char* data, unsigned int length) {
  static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
  return CAIRO_STATUS_SUCCESS;
}

void set_colour(cairo_t* cr, const Rgb& c) { cairo_set_source_rgb(cr, c.r, c.g, c.b); }

void paint(cairo_t* cr, const DrawOp& op, const DocumentImages& images) {
  std::visit(Overloaded{
                 [&](const TextDraw& d) {
                   set_colour(cr, d.color);
                   paint_text(cr, d);
                 },
                 [&](const LineDraw& d) {
                   set_colour(cr, d.color);
                   cairo_set_line_width(cr, d.width);
                   cairo_move_to(cr, d.x1, d.y1);
                   cairo_line_to(cr, d.x2, d.y2);
                   cairo_stroke(cr);
                 },
                 [&](const RectDraw& d) {
                   set_colour(cr, d.color);
                   if (d.right_radius > 0) {
                     const double r = d.right_radius;
                     const double right = d.x + d.width;
                     cairo_new_path(cr);
                     cairo_move_to(cr, d.x, d.y);
                     // Only the right corners are round. Cairo joins the arcs with straight lines;
                     // with x 10, width 50 and radius 2 both centres lie at x 58.
                     cairo_arc(cr, right - r, d.y + r, r, -M_PI / 2, 0);
                     cairo_arc(cr, right - r, d.y + d.height - r, r, 0, M_PI / 2);
                     cairo_line_to(cr, d.x, d.y + d.height);
                     cairo_close_path(cr);
                   } else {
                     cairo_rectangle(cr, d.x, d.y, d.width, d.height);
                   }
                   if (d.filled) {
                     cairo_fill(cr);
                   } else {
                     cairo_set_line_width(cr, d.stroke_width);
                     cairo_stroke(cr);
                   }
                 },
                 [&](const ImageDraw& d) { images.paint(cr, d); },
             },
             op);
}

struct SurfaceDeleter {
  void operator()(cairo_surface_t* s) const { cairo_surface_destroy(s); }
};
struct ContextDeleter {
  void operator()(cairo_t* cr) const { cairo_destroy(cr); }
};

}  // namespace

std::string RenderError::message() const {
  switch (kind) {
    case RenderErrorKind::serialization: return "document data could not be serialized: " + text;
    case RenderErrorKind::layout: return "document layout failed: " + text;
    case RenderErrorKind::pdf_export: return "PDF export failed: " + text;
  }
  // Reached only by a kind outside the enumerators.
  return text;
}

Expected<std::string, RenderError> render_pdf(const DocumentData& data, std::span<const DocumentAsset> assets) {
  DocumentImages images(assets);
  if (auto findings = check_record(data, images); !findings.empty()) {
    return std::unexpected(layout_failure(joined(findings)));
  }
  auto shaper = PangoShaper::for_this_thread();
  if (!shaper) return std::unexpected(layout_failure(fmt::format("fonts unavailable: {}", shaper.error().text)));

  const auto pages = lay_out_document(data, [&](std::string_view path) { return images.find(path); }, **shaper);

  // Declared before the surface, so it is destroyed after it: on an early return the surface may
  // still write to the string while it is being destroyed.
  std::string pdf;
  std::unique_ptr<cairo_surface_t, SurfaceDeleter> surface(
      cairo_pdf_surface_create_for_stream(append_to, &pdf, kPageWidth, kPageHeight));
  // The temporary string lives until the call returns, which is long enough since cairo keeps its
  // own copy.
  cairo_pdf_surface_set_metadata(surface.get(), CAIRO_PDF_METADATA_TITLE, printable_text(data.title).c_str());
  cairo_pdf_surface_set_metadata(surface.get(), CAIRO_PDF_METADATA_AUTHOR,
                                 printable_text(data.letterhead.name).c_str());
  // Without this cairo writes the time of the render, and the same record would not give the same bytes.
  cairo_pdf_surface_set_metadata(surface.get(), CAIRO_PDF_METADATA_CREATE_DATE, "");
  {
    std::unique_ptr<cairo_t, ContextDeleter> cr(cairo_create(surface.get()));
    for (const auto& page : pages) {
      for (const auto& op : page.ops) paint(cr.get(), op, images);
      cairo_show_page(cr.get());
    }
    // A context keeps its first error and ignores the drawing after it, so one check covers all
    // pages.
    if (cairo_status(cr.get()) != CAIRO_STATUS_SUCCESS) {
      return std::unexpected(RenderError{RenderErrorKind::pdf_export, cairo_status_to_string(cairo_status(cr.get()))});
    }
  }
  // Writes the rest of the file; before this the string is no complete PDF. The context is already
  // released by the end of the block above.
  cairo_surface_finish(surface.get());
  // Read after finishing, because an error in the last writes shows only then.
  if (auto status = cairo_surface_status(surface.get()); status != CAIRO_STATUS_SUCCESS) {
    return std::unexpected(RenderError{RenderErrorKind::pdf_export, cairo_status_to_string(status)});
  }
  return pdf;
}

}  // namespace korvanta::documents
