// The text shaper over pango, on a font map of the embedded fonts only, at 72 dpi: a size of 10
// is 10 points on the page. Data enters pango as plain text with attributes, never as markup, so
// no character of a name or a note can change the formatting.
#pragma once

#include <cairo.h>
#include <pango/pango.h>

#include <map>
#include <memory>
#include <string>
#include <tuple>

#include "base/system_failure.hpp"
#include "documents/page_layout.hpp"
#include "documents/text_shaper.hpp"

namespace korvanta::documents {

// The calling thread's font map over the embedded fonts: pango's font maps are not to be shared
// between threads. Made on the thread's first use, released when the thread ends.
SystemResult<PangoFontMap*> thread_font_map();

class PangoShaper final : public TextShaper {
 public:
  // The calling thread's shaper; it keeps what it shaped for the thread's later documents.
  static SystemResult<std::unique_ptr<PangoShaper>> for_this_thread();
  ~PangoShaper() override;
  PangoShaper(const PangoShaper&) = delete;
  PangoShaper& operator=(const PangoShaper&) = delete;

  // Each distinct text, style, width and alignment is shaped once: an invoice repeats its tax
  // rates, units and prices row after row, and the next document most of its labels.
  std::shared_ptr<const ShapedText> shape(std::string_view text, const TextStyle& style, std::optional<double> width,
                                          TextAlign align, double overhang) override;

  struct ThreadState;
  static SystemResult<ThreadState*> thread_state();

 private:
  struct Font {
    PangoFontDescription* description = nullptr;
    double line_spacing = 0;  // the factor that sets the baselines the layout expects
  };
  using Key = std::tuple<std::string, double, FontWeight, double, TextAlign, double>;

  explicit PangoShaper(ThreadState& state) : state_(state) {}
  const Font& font(const TextStyle& style);

  ThreadState& state_;
};

// Draws the lines of a text shaped by a PangoShaper, in the cairo context's current source colour.
void paint_text(cairo_t* cr, const TextDraw& draw);

// A text as pango and cairo take it, the one form every text of a document reaches them in (set
// on the page, or as the PDF's title and author): each invalid sequence, NUL (where pango ends the
// text) and noncharacter (U+FDD0 to U+FDEF and the last two of every plane, which cairo refuses,
// failing the whole document) becomes U+FFFD. Every other character is kept: controls, line and
// paragraph separators, the byte order mark, private use and unassigned ones set as they are.
std::string printable_text(std::string_view text);

}  // namespace korvanta::documents
