// The page design every document shares, as a layout that places the record's blocks on A4 pages
// and answers what to draw where. Painting is the renderer's business; this file knows no cairo,
// only the text shaper, so the page breaks can be tested with a shaper of fixed metrics.
//
// All lengths are in points (1/72 inch), the unit of a PDF page; y grows downwards.
//
// What the layout guarantees (tests hold it to these):
//   1. Body content flows from the top of the first page; only the footer repeats, on every page,
//      in the bottom margin: a rule, the letterhead's footer columns, "Seite i von N".
//   2. A table's header row is drawn again at the top of every further page the table runs onto.
//   3. A section title stays on the page of what follows it; a table header stays with its first row.
//   4. A photo and its caption are one block, never split: one that does not fit on the rest of a
//      page moves to the next.
//   5. Space before a block is dropped at the top of a page.
//   6. A block taller than a whole page is placed on a page of its own and overflows it, so the
//      layout always ends; a table or facts row taller than a page is cut between its lines instead.
//   7. The footer is measured before the body is laid out: a footer too tall for the bottom margin
//      raises the end of the body on every page, so that the footer, its page counter included,
//      always ends at least 10 mm above the paper's edge.
//   8. A word too long for the width of its block is broken between characters (in a table cell
//      once it passes the cell's padding too): no text runs past the column it was set in.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <variant>
#include <vector>

#include "documents/document_data.hpp"
#include "documents/text_shaper.hpp"

namespace korvanta::documents {

inline constexpr double kPointsPerMm = 72.0 / 25.4;
constexpr double mm(double millimetres) { return millimetres * kPointsPerMm; }

inline constexpr double kPageWidth = mm(210);
inline constexpr double kPageHeight = mm(297);

struct Rgb {
  double r = 0, g = 0, b = 0;
  friend bool operator==(const Rgb&, const Rgb&) = default;
};

inline constexpr Rgb kBlack{0, 0, 0};
inline constexpr Rgb kMuted{0x64 / 255.0, 0x74 / 255.0, 0x8b / 255.0};   // secondary text
inline constexpr Rgb kRule{0xcb / 255.0, 0xd5 / 255.0, 0xe1 / 255.0};    // thin lines
inline constexpr Rgb kAccent{0x1d / 255.0, 0x4e / 255.0, 0xd8 / 255.0};  // section titles, bars

// Lines [first_line, end_line) of a shaped text; line i's baseline lies at origin_y + baselines[i].
struct TextDraw {
  std::shared_ptr<const ShapedText> text;
  std::size_t first_line = 0;
  std::size_t end_line = 0;
  double x = 0;
  double origin_y = 0;
  Rgb color;
};

struct LineDraw {
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  double width = 0;
  Rgb color;
};

// A rectangle, filled or outlined; a filled one may round its right corners.
struct RectDraw {
  double x = 0, y = 0, width = 0, height = 0;
  Rgb color;
  bool filled = true;
  double stroke_width = 0;
  double right_radius = 0;
};

// An image scaled into the box; `image` is the index the caller's lookup answered for its path.
struct ImageDraw {
  double x = 0, y = 0, width = 0, height = 0;
  std::size_t image = 0;
};

using DrawOp = std::variant<TextDraw, LineDraw, RectDraw, ImageDraw>;

struct LaidOutPage {
  std::vector<DrawOp> ops;
};

// An image the record names, as the layout needs it: its index for the painter and its upright
// size in pixels (only the aspect ratio matters).
struct ImageRef {
  std::size_t index = 0;
  double width = 1;
  double height = 1;
};
using ImageLookup = std::function<std::optional<ImageRef>(std::string_view path)>;

// The letterhead logo's box for an image of these upright sides: 18 mm high, as wide as its
// aspect makes it, but never wider than half the text width (the name keeps the other half); a
// wider one is narrowed keeping its proportions.
struct Extent {
  double width = 0;
  double height = 0;
};
Extent logo_box(double image_width, double image_height);

// Every page of the document, the footers included. A path the lookup does not know is left out;
// the renderer refuses such a record before it gets here.
std::vector<LaidOutPage> lay_out_document(const DocumentData& data, const ImageLookup& images, TextShaper& shaper);

}  // namespace korvanta::documents
