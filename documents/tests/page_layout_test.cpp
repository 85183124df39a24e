/*
 * Tests where the page layout puts things, using a text shaper with simple fixed metrics in place
 * of real fonts. A test fills a DocumentData, mostly from record() or filled_to(), passes it to
 * lay_out() and gets pages made of drawing operations. Helpers such as texts(), baseline_of() and
 * footer_rule() turn these operations into strings and positions that can be compared. Positions
 * are in points and grow downwards from the top of the page, so a larger value is lower. The
 * helpers cast shaped texts back to StubText, which holds only for pages laid out with StubShaper.
 */
#include "documents/page_layout.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include <fmt/format.h>

namespace korvanta::documents {
namespace {

// Every character half an em wide, greedy breaks at blanks and, inside a word too wide for the
// line on its own, between characters; baselines at the cap height and then every 1.26 em: the
// page layout's own metrics with no font behind them.
class StubText final : public ShapedText {
 public:
  // The three lists run in parallel: entry i of each belongs to line i, and shape() fills them to
  // the same length.
  std::vector<std::string> lines;
  std::vector<double> line_widths;
  std::vector<double> line_baselines;
  // The font size is kept so that texts() can work out how far the glyphs reach below a baseline.
  double size = 0;
  double widest = 0;
  double width() const override { return widest; }
  std::span<const double> baselines() const override { return line_baselines; }
};

class StubShaper final : public TextShaper {
 public:
  // Splits the text at line breaks, fills each line word by word and cuts words that are too long.
  // At size 10 a character is 5 wide, so a width of 100 holds 20 characters; with an overhang of
  // 10 a word of 22 stays whole, while one of 23 becomes pieces of 20 and 3. Without a width, only
  // line breaks in the text end a line. Alignment is ignored.
  std::shared_ptr<const ShapedText> shape(std::string_view text, const TextStyle& style, std::optional<double> width,
                                          TextAlign, double overhang) override {
    auto shaped = std::make_unique<StubText>();
    shaped->size = style.size;
    const double advance = style.size / 2;
    auto characters = [](std::string_view s) {
      // UTF-8 continuation bytes are skipped, so "ß" with its two bytes counts as one character.
      return static_cast<std::size_t>(std::count_if(s.begin(), s.end(), [](char c) { return (c & 0xC0) != 0x80; }));
    };
    auto length = [&](std::string_view s) { return advance * static_cast<double>(characters(s)); };
    // The bytes of the first `n` characters of `s`.
    auto prefix = [](std::string_view s, std::size_t n) {
      std::size_t at = 0;
      // Stops at the first byte of character n + 1, so a cut never falls inside a multi-byte
      // character.
      for (std::size_t seen = 0; at < s.size(); ++at) {
        if ((s[at] & 0xC0) != 0x80 && seen++ == n) break;
      }
      return at;
    };
    // A word breaks between characters only when it passes the width and the overhang.
    const std::size_t per_line = width ? std::max<std::size_t>(1, static_cast<std::size_t>(*width / advance)) : 0;
    const std::size_t longest = width ? static_cast<std::size_t>((*width + overhang) / advance) : 0;
    std::size_t start = 0;
    // An empty text gives no lines at all, while a text that ends in a line break gets an empty
    // last line, because start may equal the size.
    while (!text.empty() && start <= text.size()) {
      std::size_t end = text.find('\n', start);
      std::string_view paragraph = text.substr(start, end == std::string_view::npos ? text.npos : end - start);
      std::string line;
      std::size_t at = 0;
      while (at <= paragraph.size()) {
        std::size_t blank = paragraph.find(' ', at);
        std::string_view word = paragraph.substr(at, blank == paragraph.npos ? paragraph.npos : blank - at);
        std::string candidate = line.empty() ? std::string(word) : line + " " + std::string(word);
        // The first word of a line is taken however wide it is, and the loop below cuts it if
        // necessary. Without the test for an empty line, a wide word would leave an empty line
        // before it.
        if (width && !line.empty() && length(candidate) > *width) {
          shaped->lines.push_back(line);
          candidate = std::string(word);
        }
        // per_line is at least 1, so each round removes a character and the loop ends even for a
        // width of 0. What is left over stays the current line, and the next word can join it.
        while (width && characters(candidate) > std::max(per_line, longest)) {
          const std::size_t cut = prefix(candidate, per_line);
          shaped->lines.push_back(candidate.substr(0, cut));
          candidate.erase(0, cut);
        }
        line = candidate;
        if (blank == paragraph.npos) break;
        at = blank + 1;
      }
      shaped->lines.push_back(line);
      if (end == std::string_view::npos) break;
      start = end + 1;
    }
    for (std::size_t i = 0; i < shaped->lines.size(); ++i) {
      // At size 10 the baselines are 6.6, 19.2, 31.8 and so on, measured from the top of the text.
      shaped->line_baselines.push_back(0.66 * style.size + static_cast<double>(i) * 1.26 * style.size);
      shaped->line_widths.push_back(length(shaped->lines[i]));
      shaped->widest = std::max(shaped->widest, shaped->line_widths.back());
    }
    return shaped;
  }
};

// One line of text as it lies on the page, in page coordinates.
struct PlacedText {
  std::string text;
  double baseline;
  double left;
  double right;
  double bottom;  // of the glyph boxes, the font's descender below the baseline
};

// Lists the lines in the order they are drawn. An operation may draw just the lines from
// first_line up to, but not including, end_line, as when a cell runs over several pages. The
// baselines still count from the top of the whole text, so origin_y is added to the line's own
// entry, not to its place within the range.
std::vector<PlacedText> texts(const LaidOutPage& page) {
  std::vector<PlacedText> out;
  for (const auto& op : page.ops) {
    if (const auto* t = std::get_if<TextDraw>(&op)) {
      const auto& stub = static_cast<const StubText&>(*t->text);
      for (std::size_t i = t->first_line; i < t->end_line; ++i) {
        const double baseline = t->origin_y + stub.line_baselines[i];
        out.push_back({stub.lines[i], baseline, t->x, t->x + stub.line_widths[i], baseline + 0.326 * stub.size});
      }
    }
  }
  return out;
}

std::vector<std::string> strings(const LaidOutPage& page) {
  std::vector<std::string> out;
  for (const auto& t : texts(page)) out.push_back(t.text);
  return out;
}

// Compares whole lines: a text that was wrapped is not found under its full wording.
bool has_text(const LaidOutPage& page, std::string_view text) {
  auto all = strings(page);
  return std::find(all.begin(), all.end(), text) != all.end();
}

// Returns the first match in drawing order. If there is none, the test is marked as failed but
// goes on with 0.
double baseline_of(const LaidOutPage& page, std::string_view text) {
  for (const auto& t : texts(page)) {
    if (t.text == text) return t.baseline;
  }
  ADD_FAILURE() << "no text " << text;
  return 0;
}

// The lowest point of the body while the footer fits into the bottom margin of 32 mm. A taller
// footer raises the real limit above this value.
const double kBodyBottom = kPageHeight - mm(32);

DocumentData record() {
  DocumentData data;
  data.title = "Rechnung RE-1";
  data.letterhead.name = "Dellenwerk";
  data.letterhead.address_lines = {"Hauptstraße 1", "12345 Berlin"};
  return data;
}

// Every image path gets the same answer, by default that there is no image. The returned pages
// outlive the shaper, which is possible because a StubText keeps its own copies of the lines.
std::vector<LaidOutPage> lay_out(const DocumentData& data, std::optional<ImageRef> image = {}) {
  StubShaper shaper;
  return lay_out_document(data, [&](std::string_view) { return image; }, shaper);
}

TEST(PageLayout, ALongTableRepeatsItsHeaderOnEveryPageAndEveryPageCountsThePages) {
  DocumentData data = record();
  TableSection table{"Positionen", {{"Pos.", ColumnAlign::left, 1}, {"Beschreibung", ColumnAlign::left, 8},
                                    {"Netto", ColumnAlign::right, 3}}, {}};
  for (int i = 1; i <= 60; ++i) table.rows.push_back({std::to_string(i), fmt::format("Zeile {}", i), "1,00 €"});
  data.sections = {table, TotalsSection{{{"Gesamtbetrag", "60,00 €", true}}}};

  auto pages = lay_out(data);
  ASSERT_GE(pages.size(), 2u);
  int rows_seen = 0;
  for (std::size_t p = 0; p < pages.size(); ++p) {
    auto all = strings(pages[p]);
    // Exactly one header on each page: neither missing after a break nor repeated within a page.
    EXPECT_EQ(std::count(all.begin(), all.end(), "Pos."), 1) << "page " << p + 1;
    EXPECT_TRUE(has_text(pages[p], fmt::format("Seite {} von {}", p + 1, pages.size())));
    // The header stands above every row of its page.
    double header = baseline_of(pages[p], "Beschreibung");
    for (const auto& t : texts(pages[p])) {
      if (t.text.starts_with("Zeile ")) {
        ++rows_seen;
        EXPECT_GT(t.baseline, header);
        EXPECT_LT(t.baseline, kBodyBottom);
      }
    }
  }
  // Counted over all pages, so a row lost or drawn twice at a page break shows up here.
  EXPECT_EQ(rows_seen, 60);
  EXPECT_TRUE(has_text(pages.front(), "Positionen"));
  // The column header is repeated, but the section's title belongs to the start of the table only.
  EXPECT_FALSE(has_text(pages.back(), "Positionen"));
}

// Facts that fill the first page down to `free` points above the bottom of the body.
DocumentData filled_to(double free) {
  DocumentData data = record();
  FactsSection facts{std::nullopt, {}};
  // More rows than one page holds, so that the first page is certainly full and can be measured.
  for (int i = 0; i < 200; ++i) facts.rows.push_back({fmt::format("Zeile {}", i), "x"});
  data.sections = {facts};
  // This first layout only measures. Rows are placed from top to bottom, so dropping later ones
  // does not move those that are kept.
  auto pages = lay_out(data);
  // Keep the rows that end at least `free` above the bottom of the first page.
  std::size_t keep = 0;
  for (const auto& t : texts(pages[0])) {
    if (t.text.starts_with("Zeile ") && t.baseline < kBodyBottom - free) ++keep;
  }
  // The counted rows are the first ones on the page, so cutting the list to their number keeps
  // exactly those.
  facts.rows.resize(keep);
  data.sections = {facts};
  return data;
}

TEST(PageLayout, APhotoThatDoesNotFitMovesToTheNextPageWithItsCaptionAndTitle) {
  // The photo alone needs the 60 mm, so with its title and caption it cannot fit.
  DocumentData data = filled_to(mm(60));
  data.sections.push_back(PhotosSection{"Motorhaube", {{"/img/photo-0.jpg", "Delle links"}}});
  // A 4:3 photo over the column width of 80 mm is 60 mm high, with its caption below.
  auto pages = lay_out(data, ImageRef{0, 1400, 1050});
  ASSERT_EQ(pages.size(), 2u);
  auto image_on = [](const LaidOutPage& page) {
    return std::any_of(page.ops.begin(), page.ops.end(), [](const DrawOp& op) { return std::holds_alternative<ImageDraw>(op); });
  };
  EXPECT_FALSE(image_on(pages[0]));
  // The title has to move along with the photo and must not stay behind on the first page.
  EXPECT_FALSE(has_text(pages[0], "Motorhaube"));
  EXPECT_TRUE(image_on(pages[1]));
  EXPECT_TRUE(has_text(pages[1], "Motorhaube"));
  EXPECT_TRUE(has_text(pages[1], "Delle links"));

  // With room for it the photo stays on the first page.
  data = filled_to(mm(90));
  data.sections.push_back(PhotosSection{"Motorhaube", {{"/img/photo-0.jpg", "Delle links"}}});
  pages = lay_out(data, ImageRef{0, 1400, 1050});
  ASSERT_EQ(pages.size(), 1u);
  EXPECT_TRUE(image_on(pages[0]));
}

TEST(PageLayout, APhotoTallerThanAPageIsScaledToFitOneWithItsCaption) {
  DocumentData data = record();
  data.sections = {PhotosSection{std::nullopt, {{"/img/photo-0.jpg", "Panorama"}}}};
  // At the column width of 80 mm this picture would be 800 mm high, so it must shrink in both
  // directions. It gets the second page because the letterhead and title already take part of the
  // first.
  auto pages = lay_out(data, ImageRef{0, 100, 1000});
  ASSERT_EQ(pages.size(), 2u);
  const auto& image = std::get<ImageDraw>(*std::find_if(pages[1].ops.begin(), pages[1].ops.end(), [](const DrawOp& op) {
    return std::holds_alternative<ImageDraw>(op);
  }));
  // Width and height are scaled by the same factor, which keeps the ratio of 100 to 1000.
  EXPECT_NEAR(image.width / image.height, 0.1, 1e-9);
  EXPECT_LT(image.y + image.height, baseline_of(pages[1], "Panorama"));
  EXPECT_LE(baseline_of(pages[1], "Panorama"), kBodyBottom + 1e-9);
}

TEST(PageLayout, ASectionTitleIsNeverLastOnAPage) {
  // Too little room is left for the title together with text below it, so both have to move.
  DocumentData data = filled_to(mm(8));
  data.sections.push_back(TextSection{"Auftragsbedingungen", "Es gelten unsere Bedingungen.", true});
  auto pages = lay_out(data);
  ASSERT_EQ(pages.size(), 2u);
  EXPECT_FALSE(has_text(pages[0], "Auftragsbedingungen"));
  EXPECT_TRUE(has_text(pages[1], "Auftragsbedingungen"));
}

TEST(PageLayout, TheAddressFieldIsFortyMillimetresHighWhenItHoldsAnythingAndAbsentOtherwise) {
  DocumentData data = record();
  // The info row is there in all the layouts compared, so it cannot be the cause of a shift.
  data.info = {{"Datum", "05.03.2025"}};
  double without = baseline_of(lay_out(data)[0], "Rechnung RE-1");
  data.recipient = {"Anna Muster"};
  double with_one_line = baseline_of(lay_out(data)[0], "Rechnung RE-1");
  data.recipient = {"Anna Muster", "Weg 2", "10115 Berlin", "AT"};
  double with_four = baseline_of(lay_out(data)[0], "Rechnung RE-1");
  // Exact equality is intended: the field has a fixed height, so the number of address lines must
  // not move the title at all.
  EXPECT_EQ(with_one_line, with_four);
  EXPECT_GT(with_one_line - without, mm(30));
  data.recipient.clear();
  data.sender_line = "Dellenwerk · Hauptstraße 1 · 12345 Berlin";
  // The sender line alone is enough to reserve the whole field, even with no recipient.
  EXPECT_EQ(baseline_of(lay_out(data)[0], "Rechnung RE-1"), with_one_line);
}

TEST(PageLayout, AFooterWithoutColumnsStillHasItsRuleAndCounter) {
  auto pages = lay_out(record());
  ASSERT_EQ(pages.size(), 1u);
  EXPECT_TRUE(has_text(pages[0], "Seite 1 von 1"));
  auto rules = std::count_if(pages[0].ops.begin(), pages[0].ops.end(), [](const DrawOp& op) {
    const auto* line = std::get_if<LineDraw>(&op);
    // The position below the body tells the footer's rule from rules of the same colour inside the
    // body.
    return line != nullptr && line->y1 > kBodyBottom && line->color == kRule;
  });
  EXPECT_EQ(rules, 1);
}

TEST(PageLayout, SectionsDrawWhatTheirDataAsksFor) {
  DocumentData data = record();
  // Includes the edge cases of each kind: write-in space with no lines, and shares of 0 and above
  // 1.
  data.sections = {
      WriteInSection{"Anmerkungen", 3},
      WriteInSection{"Ohne Linien", 0},
      ChecklistSection{"Übergeben", {"Serviceheft", "Warndreieck / Verbandkasten"}},
      BarsSection{std::nullopt, {{"Voll", "1,00 €", 1.0}, {"Leer", "0,00 €", 0.0}, {"Zu lang", "2,00 €", 2.0}}},
      SignaturesSection{{"Ort, Datum", "Unterschrift Kunde", "Unterschrift Werkstatt"}},
  };
  auto page = lay_out(data)[0];
  std::size_t rules = 0, black_lines = 0, boxes = 0;
  std::vector<double> bars;
  for (const auto& op : page.ops) {
    if (const auto* line = std::get_if<LineDraw>(&op)) {
      // The footer's rule has the same colour and is left out by its position.
      if (line->y1 < kBodyBottom && line->color == kRule) ++rules;
      if (line->color == kBlack) ++black_lines;
    } else if (const auto* rect = std::get_if<RectDraw>(&op)) {
      // Filled rectangles are bars and outlined ones are the checklist's boxes.
      if (rect->filled) {
        bars.push_back(rect->width);
      } else {
        ++boxes;
      }
    }
  }
  EXPECT_EQ(rules, 3u);        // the write-in lines
  EXPECT_EQ(black_lines, 3u);  // one per signature
  EXPECT_EQ(boxes, 2u);        // one per checklist item
  // A share of 0 draws no bar; one above 1 stops at the full width.
  ASSERT_EQ(bars.size(), 2u);
  // Shares of 1.0 and 2.0 give equally long bars.
  EXPECT_EQ(bars[0], bars[1]);
  // A section with no lines keeps its title, and a bar of no length keeps its label and value.
  EXPECT_THAT(strings(page), testing::IsSupersetOf({"Ohne Linien", "Leer", "0,00 €", "Unterschrift Werkstatt"}));
}

TEST(PageLayout, TheGridIsFilledCellByCellSoAShortRowShiftsTheNextOnes) {
  DocumentData data = record();
  // The three data rows hold four cells for two columns. The cells run on in reading order, so
  // "b1" fills the gap beside "a1" although it starts a new data row.
  data.sections = {TableSection{std::nullopt, {{"A", ColumnAlign::left, 1}, {"B", ColumnAlign::left, 1}},
                                {{"a1"}, {"b1", "a2"}, {"b2"}}}};
  auto page = lay_out(data)[0];
  // Cells a1 b1 | a2 b2: two rows, each pair on one baseline.
  EXPECT_EQ(baseline_of(page, "a1"), baseline_of(page, "b1"));
  EXPECT_EQ(baseline_of(page, "a2"), baseline_of(page, "b2"));
  EXPECT_LT(baseline_of(page, "b1"), baseline_of(page, "a2"));
}

// The lowest point anything on the page reaches.
double lowest(const LaidOutPage& page) {
  // For text the glyphs' lower edge counts, not the baseline, since descenders reach further down.
  double low = 0;
  for (const auto& t : texts(page)) low = std::max(low, t.bottom);
  for (const auto& op : page.ops) {
    if (const auto* line = std::get_if<LineDraw>(&op)) low = std::max({low, line->y1, line->y2});
    if (const auto* rect = std::get_if<RectDraw>(&op)) low = std::max(low, rect->y + rect->height);
    if (const auto* image = std::get_if<ImageDraw>(&op)) low = std::max(low, image->y + image->height);
  }
  return low;
}

// The footer's rule: the only line of 0.5 pt.
double footer_rule(const LaidOutPage& page) {
  // Relies on the width of exactly 0.5, so another line of that width drawn earlier on the page
  // would be taken for the footer's rule.
  for (const auto& op : page.ops) {
    if (const auto* line = std::get_if<LineDraw>(&op); line != nullptr && line->width == 0.5) return line->y1;
  }
  ADD_FAILURE() << "no footer rule";
  return 0;
}

TEST(PageLayout, TheFooterEndsTenMillimetresAboveTheEdgeAndATallOneRaisesTheBodyOnEveryPage) {
  const std::vector<std::string> address{"Dellenwerk Berlin GmbH", "Hauptstraße 1", "12345 Berlin"};
  const std::vector<std::string> legal{"Geschäftsführer: Max Mustermann", "Amtsgericht Berlin-Charlottenburg",
                                       "HRB 123456 B", "Sitz der Gesellschaft: Berlin", "Es gelten unsere AGB.",
                                       "Gerichtsstand ist Berlin.", "Eigentumsvorbehalt bis zur Zahlung.",
                                       "Irrtümer vorbehalten."};
  struct Case {
    std::string name;
    std::vector<std::vector<std::string>> footer;
    bool raised;
  } cases[] = {
      {"no columns", {}, false},
      {"two lines fit the margin", {{"Dellenwerk", "12345 Berlin"}}, false},
      {"the address column", {address}, true},
      {"phone2, a long website and an eight-line legal footer",
       {address,
        {"Tel. 030 1234567", "Tel. 0171 7654321", "info@dellenwerk.de",
         "www.dellenwerk-ausbeultechnik-berlin-brandenburg.de/kontakt/anfahrt"},
        legal},
       true},
  };
  // The limit for everything on a page, the page counter included.
  constexpr double kEdgeLine = kPageHeight - mm(10);
  for (const auto& c : cases) {
    DocumentData data = record();
    data.letterhead.footer = c.footer;
    FactsSection facts{std::nullopt, {}};
    // Enough rows for at least two pages, so that the footer is also checked on pages after the
    // first.
    for (int i = 0; i < 150; ++i) facts.rows.push_back({fmt::format("Zeile {}", i), "x"});
    data.sections = {facts};
    const auto pages = lay_out(data);
    ASSERT_GE(pages.size(), 2u) << c.name;
    const double rule = footer_rule(pages[0]);
    if (c.raised) {
      // A footer that fits has its rule 9.6 mm below the body, 0.3 of the 32 mm margin. A raised
      // one must lie more than one point above that place.
      EXPECT_LT(rule, kBodyBottom + mm(32) * 0.3 - 1) << c.name;
    } else {
      EXPECT_DOUBLE_EQ(rule, kBodyBottom + mm(32) * 0.3) << c.name;
    }
    int rows_seen = 0;
    for (std::size_t p = 0; p < pages.size(); ++p) {
      EXPECT_TRUE(has_text(pages[p], fmt::format("Seite {} von {}", p + 1, pages.size()))) << c.name << " page " << p + 1;
      EXPECT_LE(lowest(pages[p]), kEdgeLine + 1e-6) << c.name << " page " << p + 1;
      // The rule is at the same height on every page, not just on the one measured first.
      EXPECT_DOUBLE_EQ(footer_rule(pages[p]), rule) << c.name << " page " << p + 1;
      // The body ends as far above the rule as it does under a footer that fits.
      for (const auto& t : texts(pages[p])) {
        if (t.text.starts_with("Zeile ")) {
          ++rows_seen;
          EXPECT_LE(t.baseline, rule - mm(32) * 0.3 + 1e-6) << c.name << " page " << p + 1;
        }
      }
    }
    // Raising the footer shortens the body, and the rows displaced by it must turn up on later
    // pages.
    EXPECT_EQ(rows_seen, 150) << c.name;
    // A raised footer ends on the line, the counter's box last.
    if (c.raised) {
      // Staying above the limit is not enough: a raised footer moves up only as far as it needs
      // to.
      EXPECT_NEAR(lowest(pages[0]), kEdgeLine, 1e-6) << c.name;
    }
  }
}

// A word of `n` characters that no blank breaks.
std::string unbroken(std::size_t n) {
  // The letters run through the alphabet, so a piece that is missing or out of order usually
  // breaks the comparison with the whole word.
  std::string word;
  for (std::size_t i = 0; i < n; ++i) word += static_cast<char>('a' + i % 26);
  return word;
}

// The columns of an invoice's lines.
const std::vector<Column> kInvoiceColumns{{"Pos.", ColumnAlign::left, 1},  {"Beschreibung", ColumnAlign::left, 8},
                                          {"Menge", ColumnAlign::right, 3}, {"Einzelpreis", ColumnAlign::right, 3},
                                          {"USt", ColumnAlign::right, 2},   {"Netto", ColumnAlign::right, 3}};

TEST(PageLayout, AWordTooLongForItsColumnBreaksInsideTheColumnAndKeepsOffTheAmounts) {
  const std::string word = "Karosserieinstandsetzungsarbeitenmotorhaubekotfluegel";
  DocumentData data = record();
  // A position a little wider than its cell reaches into the padding and stays whole.
  data.sections = {TableSection{std::nullopt, kInvoiceColumns, {{"123", word, "1 Std.", "1.234,50 €", "19 %", "1.234,50 €"}}}};
  const auto page = lay_out(data)[0];
  // The description's column: weight 8 of 20 after a weight of 1, less 1.5 mm of padding each side.
  const double width = (kPageWidth - mm(45)) / 20;
  // The weights add up to 20, and the margins of 25 and 20 mm take 45. On a page 210 mm wide, one
  // weight is 8.25 mm and the description may run from 34.75 to 97.75 mm.
  const double left = mm(25) + width + mm(1.5);
  const double right = mm(25) + 9 * width - mm(1.5);
  std::string joined;
  std::size_t pieces = 0;
  for (const auto& t : texts(page)) {
    // Accepts a piece only if it continues the word exactly where the last one ended, so other
    // texts are passed over and a lost or swapped piece leaves the joined word incomplete.
    if (!word.starts_with(joined + t.text) || t.text.empty() || t.left < left - 1e-6 || t.left > right) continue;
    joined += t.text;
    ++pieces;
    EXPECT_LE(t.right, right + 1e-6) << t.text;
  }
  EXPECT_EQ(joined, word);
  EXPECT_GE(pieces, 2u);
  EXPECT_TRUE(has_text(page, "123"));
  for (const auto& t : texts(page)) {
    if (t.text == "1 Std." || t.text == "1.234,50 €") {
      // The 3 mm are the padding of both cells that meet here, 1.5 mm each.
      EXPECT_GE(t.left, right + mm(3) - 1e-6) << t.text;
    }
  }
}

TEST(PageLayout, NoBlockLetsAnUnbrokenWordRunPastTheTextArea) {
  const std::string word = unbroken(400);
  DocumentData data = record();
  // The same word goes into every kind of block, because each one sets its own width for wrapping.
  data.letterhead.name = word;
  data.letterhead.footer = {{word}, {"Tel. 030 1"}};
  data.sender_line = word;
  data.recipient = {word};
  data.info = {{"Datum", word}};
  data.intro = word;
  data.sections = {
      TableSection{word, {{"A", ColumnAlign::left, 1}, {"B", ColumnAlign::right, 1}}, {{word, word}}},
      TotalsSection{{{word, "1,00 €", true}}},
      TextSection{std::nullopt, word, true},
      FactsSection{std::nullopt, {{word, word}}},
      PhotosSection{std::nullopt, {{"/img/photo-0.jpg", word}}},
      BarsSection{std::nullopt, {{word, word, 0.5}}},
      ChecklistSection{std::nullopt, {word}},
      WriteInSection{word, 1},
      SignaturesSection{{word, word}},
  };
  const auto pages = lay_out(data, ImageRef{0, 400, 300});
  std::size_t letters = 0;
  for (const auto& page : pages) {
    for (const auto& t : texts(page)) {
      // The text area lies between margins of 25 mm on the left and 20 mm on the right.
      EXPECT_GE(t.left, mm(25) - 1e-6) << t.text;
      EXPECT_LE(t.right, kPageWidth - mm(20) + 1e-6) << t.text;
      letters += t.text.size();
    }
  }
  // The word is used in 20 places, so more than 19 times its 400 letters must come out. Otherwise
  // a layout that simply dropped long text would pass the checks above.
  EXPECT_GT(letters, 19 * word.size());
}

TEST(PageLayout, ARowTallerThanAPageRunsOnOverTheNextPagesUnderItsHeader) {
  // At 2000 letters the description cell alone is taller than a page, so moving the row to a fresh
  // page would not be enough.
  const std::string word = unbroken(2000);
  DocumentData data = record();
  data.letterhead.footer = {{"Dellenwerk", "Hauptstraße 1", "12345 Berlin"}};
  data.sections = {TableSection{std::nullopt, kInvoiceColumns,
                                {{"1", "Dach", "1", "1,00 €", "19 %", "1,00 €"},
                                 {"2", word, "1", "2,00 €", "19 %", "2,00 €"},
                                 {"3", "Haube", "1", "3,00 €", "19 %", "3,00 €"}}}};
  const auto pages = lay_out(data);
  ASSERT_GE(pages.size(), 2u);
  std::string joined;
  for (std::size_t p = 0; p < pages.size(); ++p) {
    const double rule = footer_rule(pages[p]);
    const double header = baseline_of(pages[p], "Beschreibung");
    for (const auto& t : texts(pages[p])) {
      // Looks only between the column header and the footer's rule, and takes just the next piece
      // of the word. Empty lines are skipped because they would match at any point. The joined
      // text carries over from page to page, so the pieces must follow in page order.
      if (t.text.empty() || t.baseline >= rule || t.baseline <= header || !word.starts_with(joined + t.text)) continue;
      joined += t.text;
      // Continued pieces keep the same distance from the footer as ordinary rows do.
      EXPECT_LE(t.baseline, rule - mm(32) * 0.3 + 1e-6) << "page " << p + 1;
    }
  }
  EXPECT_EQ(joined, word);
  EXPECT_TRUE(has_text(pages.front(), "Dach"));
  // The amounts of the tall row stand on the first page, so the row starts right below the one
  // before it.
  EXPECT_TRUE(has_text(pages.front(), "2,00 €"));
  // The row after the tall one still follows, below the end of the word and under a repeated
  // header.
  EXPECT_TRUE(has_text(pages.back(), "Haube"));
  EXPECT_GT(baseline_of(pages.back(), "Haube"), baseline_of(pages.back(), "Beschreibung"));
}

}  // namespace
}  // namespace korvanta::documents
