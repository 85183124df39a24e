#include "documents/pango_text.hpp"

#include <hb.h>
#include <pango/pangocairo.h>
#include <pango/pangofc-fontmap.h>

#include <optional>
#include <vector>

#include "base/error.hpp"
#include "base/utf8.hpp"
#include "documents/fonts.hpp"

namespace korvanta::documents {

namespace {

// The distance from one baseline to the next, in ems: the embedded font's cap height plus the
// leading of the page design (the layout measures text boxes by the same two numbers).
constexpr double kLinePitchEm = 0.66 + 0.6;

// U+FFFD, what stands for a character that cannot be printed.
constexpr std::string_view kReplacement = "\uFFFD";

double points(int pango_units) { return static_cast<double>(pango_units) / PANGO_SCALE; }

// A layout already measured (`logical`). `right_edge`: a layout set without a width whose lines
// are to end there, which pango would otherwise align itself.
class PangoShapedText final : public ShapedText {
 public:
  PangoShapedText(PangoLayout* layout, const PangoRectangle& logical, std::optional<double> right_edge)
      : layout_(layout), aligned_here_(right_edge.has_value()) {
    width_ = points(logical.width);
    if (pango_layout_get_character_count(layout) == 0) return;
    PangoLayoutIter* iter = pango_layout_get_iter(layout);
    do {
      PangoRectangle line;
      pango_layout_iter_get_line_extents(iter, nullptr, &line);
      lines_.push_back(pango_layout_iter_get_line_readonly(iter));
      baselines_.push_back(points(pango_layout_iter_get_baseline(iter)));
      offsets_.push_back(right_edge ? *right_edge - points(line.width) : points(line.x));
    } while (pango_layout_iter_next_line(iter));
    pango_layout_iter_free(iter);
  }
  ~PangoShapedText() override { g_object_unref(layout_); }
  PangoShapedText(const PangoShapedText&) = delete;
  PangoShapedText& operator=(const PangoShapedText&) = delete;

  double width() const override { return width_; }
  std::span<const double> baselines() const override { return baselines_; }

  void paint(cairo_t* cr, const TextDraw& draw) const {
    if (!aligned_here_ && draw.first_line == 0 && draw.end_line >= lines_.size()) {
      // The whole text at once: pango sets it up for drawing one time instead of once per line.
      cairo_move_to(cr, draw.x, draw.origin_y);
      pango_cairo_show_layout(cr, layout_);
      return;
    }
    for (std::size_t i = draw.first_line; i < draw.end_line && i < lines_.size(); ++i) {
      cairo_move_to(cr, draw.x + offsets_[i], draw.origin_y + baselines_[i]);
      pango_cairo_show_layout_line(cr, lines_[i]);
    }
  }

 private:
  PangoLayout* layout_;
  bool aligned_here_;
  double width_ = 0;
  std::vector<PangoLayoutLine*> lines_;  // owned by the layout
  std::vector<double> baselines_;
  std::vector<double> offsets_;  // each line's start, by the alignment
};

}  // namespace

// What a thread keeps for every document it renders: pango's font map and context are not to be
// shared between threads, and the texts shaped for one document are shaped alike for the next:
// the labels, the letterhead and footer, positions, units, tax rates and the prices of line
// templates recur from invoice to invoice. Released when the thread ends.
struct PangoShaper::ThreadState {
  PangoFontMap* map = nullptr;
  PangoContext* context = nullptr;
  std::map<std::pair<double, FontWeight>, Font> fonts;
  std::map<Key, std::shared_ptr<const ShapedText>, std::less<>> shaped;

  ~ThreadState() {
    shaped.clear();
    for (auto& [key, font] : fonts) pango_font_description_free(font.description);
    if (context != nullptr) g_object_unref(context);
    if (map != nullptr) g_object_unref(map);
  }
};

namespace {

// Bounds what a thread keeps between documents; past it the kept texts are dropped and gathered
// anew. Ten invoice pages shape fewer than a thousand distinct texts.
constexpr std::size_t kKeptTexts = 4096;

// The fonts have no glyph for U+FFFD, the replacement of what they cannot print: pango would draw
// its code as a box of hex digits, which whoever reads the PDF's text takes for the digits. It is
// drawn as the fonts' black diamond instead, in the room pango keeps for it, and cairo keeps
// U+FFFD as its text.
void draw_replacements_as_diamonds(PangoLayout* layout) {
  PangoLayoutIter* iter = pango_layout_get_iter(layout);
  do {
    PangoLayoutRun* run = pango_layout_iter_get_run(iter);
    PangoFont* font = run != nullptr ? run->item->analysis.font : nullptr;
    hb_codepoint_t diamond = 0;
    if (font == nullptr || !hb_font_get_nominal_glyph(pango_font_get_hb_font(font), 0x25C6, &diamond)) continue;
    PangoRectangle logical;
    pango_font_get_glyph_extents(font, diamond, nullptr, &logical);
    for (int i = 0; i < run->glyphs->num_glyphs; ++i) {
      PangoGlyphInfo& glyph = run->glyphs->glyphs[i];
      if (glyph.glyph != PANGO_GET_UNKNOWN_GLYPH(0xFFFD)) continue;
      glyph.glyph = diamond;
      glyph.geometry.x_offset += (glyph.geometry.width - logical.width) / 2;
    }
  } while (pango_layout_iter_next_run(iter));
  pango_layout_iter_free(iter);
}

SystemResult<PangoFontMap*> make_font_map() {
  FcConfig* config = TRY(document_font_config());
  PangoFontMap* map = pango_cairo_font_map_new_for_font_type(CAIRO_FONT_TYPE_FT);
  if (map == nullptr) return std::unexpected(SystemFailure{"pango has no fontconfig font map"});
  pango_fc_font_map_set_config(PANGO_FC_FONT_MAP(map), config);
  pango_cairo_font_map_set_resolution(PANGO_CAIRO_FONT_MAP(map), 72.0);
  return map;
}

PangoContext* make_context(PangoFontMap* map) {
  PangoContext* context = pango_font_map_create_context(map);
  pango_cairo_context_set_resolution(context, 72.0);
  // Outlines as designed: no hinting, and glyphs placed at their exact, unrounded positions.
  cairo_font_options_t* options = cairo_font_options_create();
  cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
  cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
  pango_cairo_context_set_font_options(context, options);
  cairo_font_options_destroy(options);
  pango_context_set_round_glyph_positions(context, FALSE);
  pango_context_set_language(context, pango_language_from_string("de-DE"));
  return context;
}

}  // namespace

SystemResult<PangoShaper::ThreadState*> PangoShaper::thread_state() {
  thread_local ThreadState state;
  if (state.map == nullptr) {
    state.map = TRY(make_font_map());
    state.context = make_context(state.map);
  }
  return &state;
}

SystemResult<PangoFontMap*> thread_font_map() {
  PangoShaper::ThreadState* state = TRY(PangoShaper::thread_state());
  return state->map;
}

SystemResult<std::unique_ptr<PangoShaper>> PangoShaper::for_this_thread() {
  ThreadState* state = TRY(thread_state());
  return std::unique_ptr<PangoShaper>(new PangoShaper(*state));
}

PangoShaper::~PangoShaper() = default;

const PangoShaper::Font& PangoShaper::font(const TextStyle& style) {
  auto [it, added] = state_.fonts.try_emplace({style.size, style.weight});
  if (added) {
    PangoFontDescription* description = pango_font_description_new();
    pango_font_description_set_family_static(description, "Source Sans 3");
    pango_font_description_set_weight(description, static_cast<PangoWeight>(style.weight));
    pango_font_description_set_size(description, static_cast<int>(style.size * PANGO_SCALE + 0.5));
    PangoFontMetrics* metrics = pango_context_get_metrics(state_.context, description, nullptr);
    double height = points(pango_font_metrics_get_height(metrics));
    pango_font_metrics_unref(metrics);
    it->second = Font{description, height > 0 ? kLinePitchEm * style.size / height : 0.0};
  }
  return it->second;
}

std::shared_ptr<const ShapedText> PangoShaper::shape(std::string_view text, const TextStyle& style,
                                                     std::optional<double> width, TextAlign align, double overhang) {
  Key key{std::string(text), style.size, style.weight, width.value_or(-1.0), align, overhang};
  auto found = state_.shaped.find(key);
  if (found != state_.shaped.end()) return found->second;

  const Font& f = font(style);
  PangoLayout* layout = pango_layout_new(state_.context);
  pango_layout_set_font_description(layout, f.description);
  pango_layout_set_line_spacing(layout, static_cast<float>(f.line_spacing));
  const std::string printable = printable_text(text);
  text = printable;
  pango_layout_set_text(layout, text.data(), static_cast<int>(text.size()));
  // Laid out without a width, a text shapes at about two thirds of the cost of pango's wrapping
  // pass. A short text (amounts, quantities, labels) is tried that way first and kept when it fits;
  // a long one would mostly be shaped twice, so it goes to the wrapping pass at once.
  auto wrap = [&] {
    pango_layout_set_width(layout, static_cast<int>(*width * PANGO_SCALE));
    pango_layout_set_wrap(layout, PANGO_WRAP_WORD);
    pango_layout_set_alignment(layout, align == TextAlign::right ? PANGO_ALIGN_RIGHT : PANGO_ALIGN_LEFT);
  };
  constexpr double kTypicalAdvanceEm = 0.55;
  const bool short_text =
      width && static_cast<double>(char_count(text)) * kTypicalAdvanceEm * style.size <= *width;
  if (width && !short_text) wrap();
  PangoRectangle logical;
  pango_layout_get_extents(layout, nullptr, &logical);
  std::optional<double> right_edge;
  if (short_text && logical.width > static_cast<int>(*width * PANGO_SCALE)) {
    wrap();
    pango_layout_get_extents(layout, nullptr, &logical);
  } else if (short_text && align == TextAlign::right) {
    right_edge = *width;
  }
  if (width && logical.width > static_cast<int>((*width + overhang) * PANGO_SCALE)) {
    // A word still too long for its line is broken between its characters rather than run out of
    // its column, and without a hyphen: an IBAN, a reference or a web address must show no
    // character that it does not have.
    pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
    PangoAttrList* attributes = pango_attr_list_new();
    pango_attr_list_insert(attributes, pango_attr_insert_hyphens_new(FALSE));
    pango_layout_set_attributes(layout, attributes);
    pango_attr_list_unref(attributes);
    pango_layout_get_extents(layout, nullptr, &logical);
  }
  if (text.find(kReplacement) != std::string_view::npos) draw_replacements_as_diamonds(layout);
  auto shaped = std::make_shared<const PangoShapedText>(layout, logical, right_edge);
  if (state_.shaped.size() >= kKeptTexts) state_.shaped.clear();
  state_.shaped.emplace(std::move(key), shaped);
  return shaped;
}

std::string printable_text(std::string_view text) {
  // Pango drops what follows a broken sequence; the reader's replacement keeps the rest of the text.
  std::string printable = check_utf8(text) ? repair_utf8(text) : std::string(text);
  // Only NUL and characters from U+FDD0 on (lead bytes 0xEF to 0xF4) can be refused.
  auto refused_at = [&](std::size_t i) -> std::size_t {
    const auto byte = static_cast<unsigned char>(printable[i]);
    if (byte == 0) return 1;
    if (byte < 0xEF) return 0;
    const auto point = decode_utf8_at(printable, i);
    const bool noncharacter =
        point && ((point->value >= 0xFDD0 && point->value <= 0xFDEF) || (point->value & 0xFFFE) == 0xFFFE);
    return noncharacter ? point->length : 0;
  };
  for (std::size_t i = 0; i < printable.size(); ++i) {
    if (const std::size_t length = refused_at(i)) {
      printable.replace(i, length, kReplacement);
      i += kReplacement.size() - 1;
    }
  }
  return printable;
}

void paint_text(cairo_t* cr, const TextDraw& draw) {
  static_cast<const PangoShapedText&>(*draw.text).paint(cr, draw);
}

}  // namespace korvanta::documents
