#include "documents/page_layout.hpp"

#include <algorithm>
#include <numeric>
#include <string>

#include <fmt/format.h>

namespace korvanta::documents {

namespace {

// Page and type. The cap height is that of the embedded font (660 of 1000 units); a text's box
// runs from the cap height of its first line to the baseline of its last, and lines follow each
// other at the cap height plus the leading, so descenders hang into the space below.
constexpr double kMarginLeft = mm(25);
constexpr double kMarginRight = mm(20);
constexpr double kMarginTop = mm(18);
constexpr double kMarginBottom = mm(32);
constexpr double kBodyWidth = kPageWidth - kMarginLeft - kMarginRight;
constexpr double kBodyRight = kMarginLeft + kBodyWidth;
constexpr double kBodyTop = kMarginTop;
constexpr double kBodyBottom = kPageHeight - kMarginBottom;
// The footer's rule stands this far below the end of the body.
constexpr double kFooterDescent = 0.3 * kMarginBottom;
constexpr double kFooterTop = kBodyBottom + kFooterDescent;
// What the footer leaves free above the paper's edge, where printers clip.
constexpr double kFooterClearance = mm(10);

constexpr double kCapHeightEm = 0.66;
// How far the embedded font's glyph boxes reach below the baseline (326 of 1000 units).
constexpr double kDescentEm = 0.326;
constexpr double kLeadingEm = 0.6;
// The space between blocks where the design names none.
constexpr double kBlockGap = 12.0;

constexpr TextStyle kBody{10.0, FontWeight::regular};
constexpr TextStyle kSmall{8.5, FontWeight::regular};
constexpr TextStyle kFooter{7.5, FontWeight::regular};
constexpr TextStyle kSender{7.0, FontWeight::regular};
constexpr TextStyle kIssuerName{13.0, FontWeight::bold};
constexpr TextStyle kTitle{16.0, FontWeight::bold};
constexpr TextStyle kSectionTitle{10.0, FontWeight::semibold};
constexpr TextStyle kHeaderCell{10.0, FontWeight::semibold};
constexpr TextStyle kStrong{10.0, FontWeight::bold};
constexpr TextStyle kBarText{9.0, FontWeight::regular};

constexpr double cap_height(const TextStyle& style) { return kCapHeightEm * style.size; }

// A shaped text with the style it was shaped in, measured by the box rule above.
struct Text {
  std::shared_ptr<const ShapedText> shaped;
  TextStyle style;

  std::size_t lines() const { return shaped->baselines().size(); }
  double width() const { return lines() == 0 ? 0.0 : shaped->width(); }
  double height() const {
    auto b = shaped->baselines();
    return b.empty() ? 0.0 : b.back() - b.front() + cap_height(style);
  }
  // The box top of line `first` placed at `top`.
  TextDraw draw(double x, double top, Rgb color, std::size_t first = 0, std::optional<std::size_t> end = {}) const {
    auto b = shaped->baselines();
    double origin = b.empty() ? top : top - (b[first] - cap_height(style));
    return TextDraw{shaped, first, end.value_or(b.size()), x, origin, color};
  }
};

// An unbreakable slice of the flow, drawn relative to its own top (x is already on the page).
struct Piece {
  double space_before = 0;
  double height = 0;
  std::vector<DrawOp> ops;
  bool keep_with_next = false;
  // Drawn above this piece when it opens a page: the header row of the table it belongs to.
  std::shared_ptr<const Piece> header;
};

DrawOp moved(DrawOp op, double dy) {
  std::visit(
      [dy](auto& o) {
        using T = std::decay_t<decltype(o)>;
        if constexpr (std::is_same_v<T, TextDraw>) {
          o.origin_y += dy;
        } else if constexpr (std::is_same_v<T, LineDraw>) {
          o.y1 += dy;
          o.y2 += dy;
        } else {
          o.y += dy;
        }
      },
      op);
  return op;
}

// One text of a row, its first line's box top `top` below the row's top.
struct Cell {
  Text text;
  double x = 0;
  double top = 0;
  Rgb color;
};

class Flow {
 public:
  // `bottom`: where the body ends on every page, above the footer.
  Flow(TextShaper& shaper, const ImageLookup& images, double bottom)
      : shaper_(shaper), images_(images), bottom_(bottom) {}

  double bottom() const { return bottom_; }

  Text shape(std::string_view text, const TextStyle& style, std::optional<double> width = {},
             TextAlign align = TextAlign::left, double overhang = 0) {
    return Text{shaper_.shape(text, style, width, align, overhang), style};
  }
  std::optional<ImageRef> image(std::string_view path) const { return images_(path); }

  // The space before the next block, in place of the gap that block would take.
  void space(double points) { pending_ = std::max(pending_.value_or(0.0), points); }

  // Opens a block: the space before its first piece is the pending space, else the block's own
  // (`own`), else the usual gap. A pending space and a block's own space collapse to the larger.
  double opening_space(std::optional<double> own = {}) {
    double s = pending_ ? std::max(*pending_, own.value_or(0.0)) : own.value_or(kBlockGap);
    pending_.reset();
    return s;
  }

  void add(Piece piece) { pieces_.push_back(std::move(piece)); }

  // Cells side by side in a row `height` high, with `under` drawn relative to the row's top.
  static Piece whole_row(std::span<const Cell> cells, double height, std::vector<DrawOp> under) {
    Piece piece;
    for (const auto& c : cells) piece.ops.push_back(c.text.draw(c.x, c.top, c.color));
    for (auto& op : under) piece.ops.push_back(std::move(op));
    piece.height = height;
    return piece;
  }

  // The pieces of a row: one, kept whole, while the row fits a page below `reserved` (the header
  // repeated above it). A taller row is cut between the lines of its tallest cell, one piece per
  // line, each other cell's lines going with the line they stand beside, so that the row runs on
  // over the next pages instead of off the first. The first piece's space before is the caller's.
  std::vector<Piece> row(std::span<const Cell> cells, double height, std::vector<DrawOp> under,
                         double reserved = 0) const {
    auto most_lines = [](const Cell& a, const Cell& b) { return a.text.lines() < b.text.lines(); };
    if (height <= bottom_ - kBodyTop - reserved || cells.empty() ||
        std::max_element(cells.begin(), cells.end(), most_lines)->text.lines() < 2) {
      return {whole_row(cells, height, std::move(under))};
    }
    const Cell& tallest = *std::max_element(cells.begin(), cells.end(), most_lines);
    const auto lines = tallest.text.shaped->baselines();
    const double cap = cap_height(tallest.text.style);
    const double origin = tallest.top - (lines.front() - cap);
    const std::size_t n = lines.size();
    // Band i runs from the box top of the tallest cell's line i (the row's top for the first) to
    // its baseline (the row's bottom for the last).
    auto band_top = [&](std::size_t i) { return i == 0 ? 0.0 : origin + lines[i] - cap; };
    auto band_bottom = [&](std::size_t i) { return i + 1 == n ? height : origin + lines[i]; };
    std::vector<Piece> pieces(n);
    for (std::size_t i = 0; i < n; ++i) {
      pieces[i].space_before = i == 0 ? 0.0 : band_top(i) - band_bottom(i - 1);
      pieces[i].height = band_bottom(i) - band_top(i);
    }
    for (const auto& c : cells) {
      const auto own = c.text.shaped->baselines();
      const double own_cap = cap_height(c.text.style);
      const double own_origin = c.top - (own.empty() ? 0.0 : own.front() - own_cap);
      std::size_t line = 0;
      for (std::size_t i = 0; i < n && line < own.size(); ++i) {
        std::size_t end = line;
        while (end < own.size() && (i + 1 == n || own_origin + own[end] <= band_bottom(i) + 1e-9)) ++end;
        if (end == line) continue;
        pieces[i].ops.push_back(c.text.draw(c.x, own_origin + own[line] - own_cap - band_top(i), c.color, line, end));
        line = end;
      }
    }
    for (auto& op : under) pieces.back().ops.push_back(moved(std::move(op), -band_top(n - 1)));
    return pieces;
  }

  // A paragraph as one piece per line, so it breaks between any two lines.
  void paragraph(const Text& text, double x, Rgb color, double space_before) {
    auto b = text.shaped->baselines();
    for (std::size_t i = 0; i < b.size(); ++i) {
      Piece line;
      line.space_before = i == 0 ? space_before : b[i] - b[i - 1] - cap_height(text.style);
      line.height = cap_height(text.style);
      line.ops.push_back(text.draw(x, 0, color, i, i + 1));
      add(std::move(line));
    }
  }

  // The bold accent title of a section, kept with what follows; nothing for none.
  void section_title(const std::optional<std::string>& title) {
    if (!title) return;
    Text text = shape(*title, kSectionTitle, kBodyWidth);
    Piece piece;
    piece.space_before = opening_space(mm(5));
    piece.height = text.height();
    piece.ops.push_back(text.draw(kMarginLeft, 0, kAccent));
    piece.keep_with_next = true;
    add(std::move(piece));
    space(mm(2));
  }

  std::vector<LaidOutPage> paginate() const;

 private:
  TextShaper& shaper_;
  const ImageLookup& images_;
  double bottom_;
  std::vector<Piece> pieces_;
  std::optional<double> pending_;
};

std::vector<LaidOutPage> Flow::paginate() const {
  std::vector<LaidOutPage> pages(1);
  double y = kBodyTop;
  bool empty_page = true;
  auto place = [&](const Piece& piece) {
    if (!empty_page) y += piece.space_before;
    for (const auto& op : piece.ops) pages.back().ops.push_back(moved(op, y));
    y += piece.height;
    empty_page = false;
  };
  for (std::size_t i = 0; i < pieces_.size(); ++i) {
    const Piece& piece = pieces_[i];
    // The piece with the chain of pieces it must stay with.
    double need = (empty_page ? 0.0 : piece.space_before) + piece.height;
    for (std::size_t j = i; j + 1 < pieces_.size() && pieces_[j].keep_with_next; ++j) {
      need += pieces_[j + 1].space_before + pieces_[j + 1].height;
    }
    if (!empty_page && y + need > bottom_) {
      pages.emplace_back();
      y = kBodyTop;
      empty_page = true;
      if (piece.header) place(*piece.header);
    }
    place(piece);
  }
  return pages;
}

// ---------------------------------------------------------------------------------------------
// The head of the first page

void letterhead(Flow& flow, const Letterhead& head) {
  Piece piece;
  piece.space_before = 0;
  double logo_width = 0;
  if (head.logo) {
    if (auto image = flow.image(*head.logo)) {
      const Extent box = logo_box(image->width, image->height);
      logo_width = box.width;
      piece.ops.push_back(ImageDraw{kBodyRight - logo_width, 0, logo_width, box.height, image->index});
      piece.height = box.height;
    }
  }
  double left_width = kBodyWidth - logo_width;
  Text name = flow.shape(head.name, kIssuerName, left_width);
  std::string joined;
  for (std::size_t i = 0; i < head.address_lines.size(); ++i) {
    if (i > 0) joined += " · ";
    joined += head.address_lines[i];
  }
  Text address = flow.shape(joined, kBody, left_width);
  piece.ops.push_back(name.draw(kMarginLeft, 0, kBlack));
  double address_top = name.height() + kLeadingEm * kBody.size;
  piece.ops.push_back(address.draw(kMarginLeft, address_top, kMuted));
  piece.height = std::max(piece.height, address_top + address.height());
  flow.add(std::move(piece));
  flow.space(mm(14));
}

void address_and_info(Flow& flow, const DocumentData& data) {
  Piece piece;
  piece.space_before = flow.opening_space();
  constexpr double kAddressWidth = mm(85);
  if (!data.recipient.empty() || data.sender_line) {
    // The window of a DIN envelope: the field keeps its height whatever it holds.
    piece.height = mm(40);
    double y = 0;
    if (data.sender_line) {
      Text sender = flow.shape(*data.sender_line, kSender, kAddressWidth);
      piece.ops.push_back(sender.draw(kMarginLeft, 0, kMuted));
      y = sender.height() + mm(1) + kLeadingEm * kSender.size;
    }
    std::string lines;
    for (std::size_t i = 0; i < data.recipient.size(); ++i) {
      if (i > 0) lines += '\n';
      lines += data.recipient[i];
    }
    if (!data.recipient.empty()) {
      piece.ops.push_back(flow.shape(lines, kBody, kAddressWidth).draw(kMarginLeft, y, kBlack));
    }
  }

  // The info grid, right-aligned as a whole: labels right-aligned, values left-aligned.
  constexpr double kColumnGap = mm(4);
  constexpr double kRowGap = mm(1.6);
  constexpr double kInfoWidth = kBodyWidth - kAddressWidth - mm(10);
  std::vector<Text> labels;
  double label_width = 0;
  for (const auto& row : data.info) {
    labels.push_back(flow.shape(row.label, kBody, kInfoWidth));
    label_width = std::max(label_width, labels.back().width());
  }
  label_width = std::min(label_width, kInfoWidth);
  double value_room = std::max(kInfoWidth - label_width - kColumnGap, 0.0);
  std::vector<Text> values;
  double value_width = 0;
  for (const auto& row : data.info) {
    values.push_back(flow.shape(row.value, kBody, value_room));
    value_width = std::max(value_width, values.back().width());
  }
  double grid_left = kBodyRight - value_width - kColumnGap - label_width;
  double y = 0;
  for (std::size_t i = 0; i < labels.size(); ++i) {
    if (i > 0) y += kRowGap;
    if (labels[i].lines() > 0) {
      // Right-aligned in its column by its own width; a label wider than the column starts at its left.
      double x = grid_left + std::max(label_width - labels[i].width(), 0.0);
      piece.ops.push_back(labels[i].draw(x, y, kMuted));
    }
    piece.ops.push_back(values[i].draw(grid_left + label_width + kColumnGap, y, kBlack));
    y += std::max(labels[i].height(), values[i].height());
  }
  piece.height = std::max(piece.height, y);
  flow.add(std::move(piece));
}

void title_and_intro(Flow& flow, const DocumentData& data) {
  Text title = flow.shape(data.title, kTitle, kBodyWidth);
  flow.paragraph(title, kMarginLeft, kBlack, flow.opening_space());
  flow.space(mm(2));
  if (data.intro) {
    flow.paragraph(flow.shape(*data.intro, kBody, kBodyWidth), kMarginLeft, kBlack, flow.opening_space());
    flow.space(mm(2));
  }
}

// ---------------------------------------------------------------------------------------------
// Sections

void table(Flow& flow, const TableSection& s) {
  flow.section_title(s.title);
  const std::size_t n = s.columns.size();
  if (n == 0) return;
  constexpr double kPadX = mm(1.5);
  constexpr double kPadY = mm(1.8);
  double weights = 0;
  for (const auto& c : s.columns) weights += c.width;
  std::vector<double> x(n), width(n);
  double at = kMarginLeft;
  for (std::size_t i = 0; i < n; ++i) {
    x[i] = at;
    width[i] = weights > 0 ? kBodyWidth * s.columns[i].width / weights : 0.0;
    at += width[i];
  }
  // One row's cells and its height; a column too narrow for its padding holds nothing.
  auto row = [&](std::span<const std::string* const> texts, const TextStyle& style) {
    std::vector<Cell> cells;
    double content = 0;
    for (std::size_t i = 0; i < n; ++i) {
      double room = width[i] - 2 * kPadX;
      if (room <= 0 || texts[i] == nullptr || texts[i]->empty()) continue;
      bool right = s.columns[i].align == ColumnAlign::right;
      // A word may reach into the cell's padding, as far as the edge of its column, before it breaks.
      Text text = flow.shape(*texts[i], style, room, right ? TextAlign::right : TextAlign::left, kPadX);
      content = std::max(content, text.height());
      cells.push_back({std::move(text), x[i] + kPadX, kPadY, kBlack});
    }
    return std::pair{std::move(cells), content + 2 * kPadY};
  };

  std::vector<const std::string*> header_cells;
  for (const auto& c : s.columns) header_cells.push_back(&c.label);
  auto [labels, header_height] = row(header_cells, kHeaderCell);
  Piece header = Flow::whole_row(labels, header_height,
                                 {LineDraw{kMarginLeft, header_height, kBodyRight, header_height, 0.7, kBlack}});
  header.space_before = flow.opening_space();
  header.keep_with_next = true;
  auto repeated = std::make_shared<Piece>(header);
  repeated->space_before = 0;
  repeated->keep_with_next = false;
  flow.add(std::move(header));

  // The grid is filled cell by cell, as the rows give them.
  std::vector<const std::string*> cells;
  for (const auto& r : s.rows) {
    for (const auto& cell : r) cells.push_back(&cell);
  }
  for (std::size_t start = 0; start < cells.size(); start += n) {
    std::vector<const std::string*> line(n, nullptr);
    for (std::size_t i = 0; i < n && start + i < cells.size(); ++i) line[i] = cells[start + i];
    auto [row_cells, height] = row(line, kBody);
    for (Piece& body : flow.row(row_cells, height, {LineDraw{kMarginLeft, height, kBodyRight, height, 0.4, kRule}},
                                repeated->height)) {
      body.header = repeated;
      flow.add(std::move(body));
    }
  }
}

void totals(Flow& flow, const TotalsSection& s) {
  constexpr double kWidth = mm(85);
  constexpr double kColumnGap = mm(6);
  constexpr double kRowGap = mm(1.8);
  const double left = kBodyRight - kWidth;
  std::vector<Text> values;
  double value_width = 0;
  for (const auto& r : s.rows) {
    values.push_back(flow.shape(r.value, r.strong ? kStrong : kBody));
    value_width = std::max(value_width, values.back().width());
  }
  double label_width = std::max(kWidth - kColumnGap - value_width, 0.0);
  for (std::size_t i = 0; i < s.rows.size(); ++i) {
    Text label = flow.shape(s.rows[i].label, s.rows[i].strong ? kStrong : kBody, label_width);
    Piece piece;
    piece.space_before = i == 0 ? flow.opening_space(mm(2)) : kRowGap;
    piece.ops.push_back(label.draw(left, 0, kBlack));
    piece.ops.push_back(values[i].draw(kBodyRight - values[i].width(), 0, kBlack));
    piece.height = std::max(label.height(), values[i].height());
    flow.add(std::move(piece));
  }
}

void text(Flow& flow, const TextSection& s) {
  flow.section_title(s.title);
  flow.paragraph(flow.shape(s.body, s.small ? kSmall : kBody, kBodyWidth), kMarginLeft, kBlack, flow.opening_space());
}

void facts(Flow& flow, const FactsSection& s) {
  flow.section_title(s.title);
  constexpr double kLabelWidth = mm(45);
  constexpr double kRowGap = mm(1.8);
  for (std::size_t i = 0; i < s.rows.size(); ++i) {
    Text label = flow.shape(s.rows[i].label, kBody, kLabelWidth);
    Text value = flow.shape(s.rows[i].value, kBody, kBodyWidth - kLabelWidth);
    const double height = std::max(label.height(), value.height());
    const Cell cells[] = {{std::move(label), kMarginLeft, 0, kMuted}, {std::move(value), kMarginLeft + kLabelWidth, 0, kBlack}};
    auto pieces = flow.row(cells, height, {});
    pieces.front().space_before = i == 0 ? flow.opening_space() : kRowGap;
    for (Piece& piece : pieces) flow.add(std::move(piece));
  }
}

void photos(Flow& flow, const PhotosSection& s) {
  flow.section_title(s.title);
  constexpr double kGap = mm(5);
  constexpr double kColumnWidth = (kBodyWidth - kGap) / 2;
  constexpr double kCaptionGap = mm(1.5);
  for (std::size_t start = 0; start < s.items.size(); start += 2) {
    Piece piece;
    piece.space_before = start == 0 ? flow.opening_space() : kGap;
    for (std::size_t k = 0; k < 2 && start + k < s.items.size(); ++k) {
      const PhotoItem& item = s.items[start + k];
      double x = kMarginLeft + static_cast<double>(k) * (kColumnWidth + kGap);
      Text caption = flow.shape(item.caption, kSmall, kColumnWidth);
      double image_width = 0, image_height = 0;
      auto image = flow.image(item.image);
      if (image) {
        image_width = kColumnWidth;
        image_height = kColumnWidth * image->height / image->width;
        // A photo taller than a page is scaled down to fit one with its caption.
        double room = flow.bottom() - kBodyTop - kCaptionGap - caption.height();
        if (image_height > room && room > 0) {
          image_width *= room / image_height;
          image_height = room;
        }
        piece.ops.push_back(ImageDraw{x, 0, image_width, image_height, image->index});
      }
      double caption_top = image_height + kCaptionGap;
      piece.ops.push_back(caption.draw(x, caption_top, kBlack));
      piece.height = std::max(piece.height, caption_top + caption.height());
    }
    flow.add(std::move(piece));
  }
}

void bars(Flow& flow, const BarsSection& s) {
  flow.section_title(s.title);
  constexpr double kLabelWidth = mm(50);
  constexpr double kValueWidth = mm(30);
  constexpr double kGap = mm(3);
  constexpr double kBarWidth = kBodyWidth - kLabelWidth - kValueWidth - 2 * kGap;
  constexpr double kBarHeight = mm(3.2);
  constexpr double kRowGap = mm(1.6);
  for (std::size_t i = 0; i < s.bars.size(); ++i) {
    const Bar& bar = s.bars[i];
    Text label = flow.shape(bar.label, kBarText, kLabelWidth);
    Text value = flow.shape(bar.value, kBarText, kValueWidth, TextAlign::right);
    Piece piece;
    piece.space_before = i == 0 ? flow.opening_space() : kRowGap;
    piece.height = std::max({label.height(), value.height(), kBarHeight});
    auto centred = [&](double h) { return (piece.height - h) / 2; };
    piece.ops.push_back(label.draw(kMarginLeft, centred(label.height()), kBlack));
    piece.ops.push_back(value.draw(kBodyRight - kValueWidth, centred(value.height()), kBlack));
    double length = std::clamp(bar.share, 0.0, 1.0) * kBarWidth;
    if (length > 0) {
      piece.ops.push_back(RectDraw{kMarginLeft + kLabelWidth + kGap, centred(kBarHeight), length, kBarHeight, kAccent,
                                   true, 0, std::min(mm(0.6), length / 2)});
    }
    flow.add(std::move(piece));
  }
}

void checklist(Flow& flow, const ChecklistSection& s) {
  flow.section_title(s.title);
  constexpr double kBox = mm(3);
  constexpr double kDrop = mm(0.4);  // the box's bottom below the baseline
  constexpr double kTextLeft = kMarginLeft + kBox + mm(2);
  const double cap = cap_height(kBody);
  for (std::size_t i = 0; i < s.items.size(); ++i) {
    Text item = flow.shape(s.items[i], kBody, kBodyRight - kTextLeft);
    Piece piece;
    piece.space_before = i == 0 ? flow.opening_space() : kLeadingEm * kBody.size;
    // The first baseline, low enough for the box to stay inside the piece.
    double baseline = std::max(cap, kBox - kDrop);
    piece.ops.push_back(RectDraw{kMarginLeft, baseline + kDrop - kBox, kBox, kBox, kBlack, false, 0.6, 0});
    piece.ops.push_back(item.draw(kTextLeft, baseline - cap, kBlack));
    piece.height = std::max(baseline + kDrop, baseline - cap + item.height());
    flow.add(std::move(piece));
  }
}

void write_in(Flow& flow, const WriteInSection& s) {
  flow.paragraph(flow.shape(s.label, kBody, kBodyWidth), kMarginLeft, kMuted, flow.opening_space(mm(2)));
  for (unsigned i = 0; i < s.lines; ++i) {
    Piece line;
    line.space_before = mm(7);
    line.ops.push_back(LineDraw{kMarginLeft, 0, kBodyRight, 0, 0.4, kRule});
    flow.add(std::move(line));
  }
}

void signatures(Flow& flow, const SignaturesSection& s) {
  if (s.labels.empty()) return;
  constexpr double kGap = mm(12);
  constexpr double kLine = 0.6;
  constexpr double kLabelGap = mm(1.5);
  const double n = static_cast<double>(s.labels.size());
  const double width = (kBodyWidth - (n - 1) * kGap) / n;
  Piece piece;
  piece.space_before = flow.opening_space(mm(16));
  for (std::size_t i = 0; i < s.labels.size(); ++i) {
    double x = kMarginLeft + static_cast<double>(i) * (width + kGap);
    Text label = flow.shape(s.labels[i], kSmall, width);
    piece.ops.push_back(LineDraw{x, 0, x + width, 0, kLine, kBlack});
    piece.ops.push_back(label.draw(x, kLine + kLabelGap, kMuted));
    piece.height = std::max(piece.height, kLine + kLabelGap + label.height());
  }
  flow.add(std::move(piece));
}

template <class... F>
struct Overloaded : F... {
  using F::operator()...;
};

// ---------------------------------------------------------------------------------------------
// The footer: measured before the body, drawn once the number of pages is known

struct Footer {
  std::vector<Text> columns;
  double column_width = 0;
  double columns_height = 0;
  double top = kFooterTop;  // the rule's

  double columns_top() const { return top + mm(1); }
  double counter_top() const {
    return columns_top() + columns_height + mm(1) + (columns_height > 0 ? kLeadingEm * kFooter.size : 0);
  }
  // Where the body ends on every page.
  double body_bottom() const { return top - kFooterDescent; }
};

// The footer stands in the bottom margin below the body; one too tall to end the clearance above
// the paper's edge there is raised, and the body ends higher by as much.
Footer measure_footer(const Letterhead& head, TextShaper& shaper) {
  constexpr double kColumnGap = mm(4);
  Footer footer;
  const std::size_t n = std::max<std::size_t>(head.footer.size(), 1);
  footer.column_width = (kBodyWidth - static_cast<double>(n - 1) * kColumnGap) / static_cast<double>(n);
  for (const auto& column : head.footer) {
    std::string lines;
    for (std::size_t i = 0; i < column.size(); ++i) {
      if (i > 0) lines += '\n';
      lines += column[i];
    }
    footer.columns.push_back(Text{shaper.shape(lines, kFooter, footer.column_width, TextAlign::left, 0), kFooter});
    footer.columns_height = std::max(footer.columns_height, footer.columns.back().height());
  }
  const double counter_bottom = footer.counter_top() + cap_height(kFooter) + kDescentEm * kFooter.size;
  footer.top -= std::max(counter_bottom - (kPageHeight - kFooterClearance), 0.0);
  return footer;
}

void footers(std::vector<LaidOutPage>& pages, const Footer& footer, TextShaper& shaper) {
  constexpr double kColumnGap = mm(4);
  const double width = footer.column_width;
  const double columns_top = footer.columns_top();
  const double counter_top = footer.counter_top();
  for (std::size_t p = 0; p < pages.size(); ++p) {
    auto& ops = pages[p].ops;
    ops.push_back(LineDraw{kMarginLeft, footer.top, kBodyRight, footer.top, 0.5, kRule});
    for (std::size_t c = 0; c < footer.columns.size(); ++c) {
      ops.push_back(footer.columns[c].draw(kMarginLeft + static_cast<double>(c) * (width + kColumnGap), columns_top, kMuted));
    }
    Text counter{
        shaper.shape(fmt::format("Seite {} von {}", p + 1, pages.size()), kFooter, kBodyWidth, TextAlign::right, 0),
        kFooter};
    ops.push_back(counter.draw(kMarginLeft, counter_top, kMuted));
  }
}

}  // namespace

Extent logo_box(double image_width, double image_height) {
  double height = mm(18);
  double width = height * image_width / image_height;
  if (width > kBodyWidth / 2) {
    height *= kBodyWidth / 2 / width;
    width = kBodyWidth / 2;
  }
  return {width, height};
}

std::vector<LaidOutPage> lay_out_document(const DocumentData& data, const ImageLookup& images, TextShaper& shaper) {
  const Footer footer = measure_footer(data.letterhead, shaper);
  Flow flow(shaper, images, footer.body_bottom());
  letterhead(flow, data.letterhead);
  address_and_info(flow, data);
  title_and_intro(flow, data);
  for (const auto& section : data.sections) {
    std::visit(Overloaded{
                   [&](const TableSection& s) { table(flow, s); },
                   [&](const TotalsSection& s) { totals(flow, s); },
                   [&](const TextSection& s) { text(flow, s); },
                   [&](const FactsSection& s) { facts(flow, s); },
                   [&](const PhotosSection& s) { photos(flow, s); },
                   [&](const BarsSection& s) { bars(flow, s); },
                   [&](const ChecklistSection& s) { checklist(flow, s); },
                   [&](const WriteInSection& s) { write_in(flow, s); },
                   [&](const SignaturesSection& s) { signatures(flow, s); },
               },
               section);
  }
  auto pages = flow.paginate();
  footers(pages, footer, shaper);
  return pages;
}

}  // namespace korvanta::documents
