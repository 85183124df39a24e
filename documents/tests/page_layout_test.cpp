#include "documents/page_layout.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include <fmt/format.h>

namespace korvanta::documents {
namespace {

// Every character half an em wide, greedy breaks at blanks, baselines at the cap height and then
// every 1.26 em: the page layout's own metrics with no font behind them.
class StubText final : public ShapedText {
 public:
  std::vector<std::string> lines;
  std::vector<double> line_baselines;
  double widest = 0;
  double width() const override { return widest; }
  std::span<const double> baselines() const override { return line_baselines; }
};

class StubShaper final : public TextShaper {
 public:
  std::shared_ptr<const ShapedText> shape(std::string_view text, const TextStyle& style, std::optional<double> width,
                                          TextAlign) override {
    auto shaped = std::make_unique<StubText>();
    const double advance = style.size / 2;
    auto length = [&](std::string_view s) {
      return advance * static_cast<double>(std::count_if(s.begin(), s.end(), [](char c) { return (c & 0xC0) != 0x80; }));
    };
    std::size_t start = 0;
    while (!text.empty() && start <= text.size()) {
      std::size_t end = text.find('\n', start);
      std::string_view paragraph = text.substr(start, end == std::string_view::npos ? text.npos : end - start);
      std::string line;
      std::size_t at = 0;
      while (at <= paragraph.size()) {
        std::size_t blank = paragraph.find(' ', at);
        std::string_view word = paragraph.substr(at, blank == paragraph.npos ? paragraph.npos : blank - at);
        std::string candidate = line.empty() ? std::string(word) : line + " " + std::string(word);
        if (width && !line.empty() && length(candidate) > *width) {
          shaped->lines.push_back(line);
          line = std::string(word);
        } else {
          line = candidate;
        }
        if (blank == paragraph.npos) break;
        at = blank + 1;
      }
      shaped->lines.push_back(line);
      if (end == std::string_view::npos) break;
      start = end + 1;
    }
    for (std::size_t i = 0; i < shaped->lines.size(); ++i) {
      shaped->line_baselines.push_back(0.66 * style.size + static_cast<double>(i) * 1.26 * style.size);
      shaped->widest = std::max(shaped->widest, length(shaped->lines[i]));
    }
    return shaped;
  }
};

struct PlacedText {
  std::string text;
  double baseline;
};

std::vector<PlacedText> texts(const LaidOutPage& page) {
  std::vector<PlacedText> out;
  for (const auto& op : page.ops) {
    if (const auto* t = std::get_if<TextDraw>(&op)) {
      const auto& stub = static_cast<const StubText&>(*t->text);
      for (std::size_t i = t->first_line; i < t->end_line; ++i) out.push_back({stub.lines[i], t->origin_y + stub.line_baselines[i]});
    }
  }
  return out;
}

std::vector<std::string> strings(const LaidOutPage& page) {
  std::vector<std::string> out;
  for (const auto& t : texts(page)) out.push_back(t.text);
  return out;
}

bool has_text(const LaidOutPage& page, std::string_view text) {
  auto all = strings(page);
  return std::find(all.begin(), all.end(), text) != all.end();
}

double baseline_of(const LaidOutPage& page, std::string_view text) {
  for (const auto& t : texts(page)) {
    if (t.text == text) return t.baseline;
  }
  ADD_FAILURE() << "no text " << text;
  return 0;
}

const double kBodyBottom = kPageHeight - mm(32);

DocumentData record() {
  DocumentData data;
  data.title = "Rechnung RE-1";
  data.letterhead.name = "Dellenwerk";
  data.letterhead.address_lines = {"Hauptstraße 1", "12345 Berlin"};
  return data;
}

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
  EXPECT_EQ(rows_seen, 60);
  EXPECT_TRUE(has_text(pages.front(), "Positionen"));
  EXPECT_FALSE(has_text(pages.back(), "Positionen"));
}

// Facts that fill the first page down to `free` points above the bottom of the body.
DocumentData filled_to(double free) {
  DocumentData data = record();
  FactsSection facts{std::nullopt, {}};
  for (int i = 0; i < 200; ++i) facts.rows.push_back({fmt::format("Zeile {}", i), "x"});
  data.sections = {facts};
  auto pages = lay_out(data);
  // Keep the rows that end at least `free` above the bottom of the first page.
  std::size_t keep = 0;
  for (const auto& t : texts(pages[0])) {
    if (t.text.starts_with("Zeile ") && t.baseline < kBodyBottom - free) ++keep;
  }
  facts.rows.resize(keep);
  data.sections = {facts};
  return data;
}

TEST(PageLayout, APhotoThatDoesNotFitMovesToTheNextPageWithItsCaptionAndTitle) {
  DocumentData data = filled_to(mm(60));
  data.sections.push_back(PhotosSection{"Motorhaube", {{"/img/photo-0.jpg", "Delle links"}}});
  // A 4:3 photo over the column width of 80 mm is 60 mm high, with its caption below.
  auto pages = lay_out(data, ImageRef{0, 1400, 1050});
  ASSERT_EQ(pages.size(), 2u);
  auto image_on = [](const LaidOutPage& page) {
    return std::any_of(page.ops.begin(), page.ops.end(), [](const DrawOp& op) { return std::holds_alternative<ImageDraw>(op); });
  };
  EXPECT_FALSE(image_on(pages[0]));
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
  auto pages = lay_out(data, ImageRef{0, 100, 1000});
  ASSERT_EQ(pages.size(), 2u);
  const auto& image = std::get<ImageDraw>(*std::find_if(pages[1].ops.begin(), pages[1].ops.end(), [](const DrawOp& op) {
    return std::holds_alternative<ImageDraw>(op);
  }));
  EXPECT_NEAR(image.width / image.height, 0.1, 1e-9);
  EXPECT_LT(image.y + image.height, baseline_of(pages[1], "Panorama"));
  EXPECT_LE(baseline_of(pages[1], "Panorama"), kBodyBottom + 1e-9);
}

TEST(PageLayout, ASectionTitleIsNeverLastOnAPage) {
  DocumentData data = filled_to(mm(8));
  data.sections.push_back(TextSection{"Auftragsbedingungen", "Es gelten unsere Bedingungen.", true});
  auto pages = lay_out(data);
  ASSERT_EQ(pages.size(), 2u);
  EXPECT_FALSE(has_text(pages[0], "Auftragsbedingungen"));
  EXPECT_TRUE(has_text(pages[1], "Auftragsbedingungen"));
}

TEST(PageLayout, TheAddressFieldIsFortyMillimetresHighWhenItHoldsAnythingAndAbsentOtherwise) {
  DocumentData data = record();
  data.info = {{"Datum", "05.03.2025"}};
  double without = baseline_of(lay_out(data)[0], "Rechnung RE-1");
  data.recipient = {"Anna Muster"};
  double with_one_line = baseline_of(lay_out(data)[0], "Rechnung RE-1");
  data.recipient = {"Anna Muster", "Weg 2", "10115 Berlin", "AT"};
  double with_four = baseline_of(lay_out(data)[0], "Rechnung RE-1");
  EXPECT_EQ(with_one_line, with_four);
  EXPECT_GT(with_one_line - without, mm(30));
  data.recipient.clear();
  data.sender_line = "Dellenwerk · Hauptstraße 1 · 12345 Berlin";
  EXPECT_EQ(baseline_of(lay_out(data)[0], "Rechnung RE-1"), with_one_line);
}

TEST(PageLayout, AFooterWithoutColumnsStillHasItsRuleAndCounter) {
  auto pages = lay_out(record());
  ASSERT_EQ(pages.size(), 1u);
  EXPECT_TRUE(has_text(pages[0], "Seite 1 von 1"));
  auto rules = std::count_if(pages[0].ops.begin(), pages[0].ops.end(), [](const DrawOp& op) {
    const auto* line = std::get_if<LineDraw>(&op);
    return line != nullptr && line->y1 > kBodyBottom && line->color == kRule;
  });
  EXPECT_EQ(rules, 1);
}

TEST(PageLayout, SectionsDrawWhatTheirDataAsksFor) {
  DocumentData data = record();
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
      if (line->y1 < kBodyBottom && line->color == kRule) ++rules;
      if (line->color == kBlack) ++black_lines;
    } else if (const auto* rect = std::get_if<RectDraw>(&op)) {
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
  EXPECT_EQ(bars[0], bars[1]);
  EXPECT_THAT(strings(page), testing::IsSupersetOf({"Ohne Linien", "Leer", "0,00 €", "Unterschrift Werkstatt"}));
}

TEST(PageLayout, TheGridIsFilledCellByCellSoAShortRowShiftsTheNextOnes) {
  DocumentData data = record();
  data.sections = {TableSection{std::nullopt, {{"A", ColumnAlign::left, 1}, {"B", ColumnAlign::left, 1}},
                                {{"a1"}, {"b1", "a2"}, {"b2"}}}};
  auto page = lay_out(data)[0];
  // Cells a1 b1 | a2 b2: two rows, each pair on one baseline.
  EXPECT_EQ(baseline_of(page, "a1"), baseline_of(page, "b1"));
  EXPECT_EQ(baseline_of(page, "a2"), baseline_of(page, "b2"));
  EXPECT_LT(baseline_of(page, "b1"), baseline_of(page, "a2"));
}

}  // namespace
}  // namespace korvanta::documents
