// How the page layout sees text: a shaper breaks a text into lines at a width and answers where
// each line's baseline falls. The layout never looks at glyphs, so it runs the same over pango and
// over a stand-in with fixed metrics in tests.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string_view>

namespace korvanta::documents {

enum class FontWeight : std::uint16_t { regular = 400, semibold = 600, bold = 700 };
enum class TextAlign : std::uint8_t { left, right };

struct TextStyle {
  double size = 10.0;  // points
  FontWeight weight = FontWeight::regular;
  friend bool operator==(const TextStyle&, const TextStyle&) = default;
};

// Where a paragraph's lines stand, in points from the top of the shaped text.
class ShapedText {
 public:
  virtual ~ShapedText() = default;
  // The widest line.
  virtual double width() const = 0;
  // One baseline per line, ascending; empty for an empty text.
  virtual std::span<const double> baselines() const = 0;
};

class TextShaper {
 public:
  virtual ~TextShaper() = default;
  // Breaks at line feeds and, when a width is given, wherever a line would pass it, between words;
  // lines are then aligned within that width. A word too long for the width on its own may reach
  // past it by `overhang` (a table cell's padding); one longer still is broken between its
  // characters. Without a width every line keeps its natural length. A shaper may answer the same
  // text again for the same arguments.
  virtual std::shared_ptr<const ShapedText> shape(std::string_view text, const TextStyle& style,
                                                  std::optional<double> width, TextAlign align, double overhang) = 0;
};

}  // namespace korvanta::documents
