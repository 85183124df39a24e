#include "documents/render_pdf.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <limits>
#include <regex>
#include <set>
#include <sstream>
#include <thread>

#include <fmt/format.h>

#include "base/app_folders.hpp"
#include "base/sha256.hpp"
#include "base/tests/command_output.hpp"
#include "documents/document_images.hpp"
#include "documents/logo_cache.hpp"
#include "documents/page_layout.hpp"
#include "documents/pango_text.hpp"
#include "store/images/decode.hpp"
#include "store/tests/image_fixtures.hpp"
#include "store/tests/store_fixture.hpp"

namespace korvanta::documents {
namespace {

namespace fs = std::filesystem;
namespace images = store::images;
using Assets = std::vector<DocumentAsset>;
using namespace store::testing;
using ::testing::HasSubstr;
using ::testing::Not;

// The fonts go to a cache folder of the test's own.
class CacheFolder : public ::testing::Environment {
 public:
  void SetUp() override {
    folder_ = fresh_folder("pdf-cache");
    setenv("XDG_CACHE_HOME", folder_.c_str(), 1);
  }
  void TearDown() override { fs::remove_all(folder_); }

 private:
  fs::path folder_;
};
const auto* const cache_folder = ::testing::AddGlobalTestEnvironment(new CacheFolder);

struct Poppler : ::testing::Test {
  void SetUp() override { folder = fresh_folder("pdf"); }
  void TearDown() override { fs::remove_all(folder); }

  fs::path write(const std::string& pdf) {
    fs::path path = folder / "document.pdf";
    std::ofstream(path, std::ios::binary) << pdf;
    return path;
  }
  std::string page_text(const fs::path& pdf, std::size_t page) {
    return testing::command_output(fmt::format("pdftotext -layout -f {0} -l {0} {1} -", page, pdf.string()));
  }

  fs::path folder;
};

DocumentData invoice_with_rows(int rows) {
  DocumentData data;
  data.title = "Rechnung RE-2025-0001";
  data.letterhead = {"Müller & <Söhne>", {"Hauptstraße 1", "12345 Berlin"}, std::nullopt,
                     {{"Müller & <Söhne>", "Hauptstraße 1", "12345 Berlin"}, {"Tel. 030 123"}}};
  data.sender_line = "Müller & <Söhne> · Hauptstraße 1 · 12345 Berlin";
  data.recipient = {"Anna Muster", "Weg 2", "10115 Berlin"};
  data.info = {{"Rechnungsnr.", "RE-2025-0001"}, {"Datum", "05.03.2025"}};
  TableSection table{std::nullopt, {{"Pos.", ColumnAlign::left, 1}, {"Beschreibung", ColumnAlign::left, 8},
                                    {"Netto", ColumnAlign::right, 3}}, {}};
  for (int i = 1; i <= rows; ++i) table.rows.push_back({std::to_string(i), fmt::format("Zeile {}", i), "−1.234,50 €"});
  data.sections = {table, TotalsSection{{{"Gesamtbetrag", "−74.070,00 €", true}}},
                   TextSection{"Hinweis", "Texte wie #titel, *fett* und [link] erscheinen, wie sie sind.", true}};
  return data;
}

TEST_F(Poppler, ASixtyRowInvoiceReadsBackPageByPage) {
  auto pdf = render_pdf(invoice_with_rows(60), {});
  ASSERT_TRUE(pdf) << pdf.error().message();
  fs::path path = write(*pdf);

  std::string info = testing::command_output("pdfinfo " + path.string());
  EXPECT_THAT(info, HasSubstr("Title:           Rechnung RE-2025-0001\n"));
  EXPECT_THAT(info, HasSubstr("Author:          Müller & <Söhne>\n"));
  EXPECT_THAT(info, Not(HasSubstr("CreationDate")));
  EXPECT_THAT(info, HasSubstr("Page size:       595.276 x 841.89 pts (A4)"));
  std::smatch pages_line;
  ASSERT_TRUE(std::regex_search(info, pages_line, std::regex(R"(Pages:\s+(\d+))")));
  const std::size_t pages = std::stoul(pages_line[1]);
  ASSERT_GE(pages, 2u);

  for (std::size_t p = 1; p <= pages; ++p) {
    std::string text = page_text(path, p);
    EXPECT_THAT(text, HasSubstr(fmt::format("Seite {} von {}", p, pages))) << "page " << p;
    EXPECT_THAT(text, HasSubstr("Beschreibung")) << "page " << p;
  }
  // The counter is right-aligned in the body: its last word ends at the right margin on every page.
  const std::string boxes = testing::command_output(fmt::format("pdftotext -bbox {} -", path.string()));
  const std::regex counter_end(fmt::format(R"re(xMax="([\d.]+)"[^>]*>{}</word>\s*</page>)re", pages));
  std::size_t counters = 0;
  for (auto it = std::sregex_iterator(boxes.begin(), boxes.end(), counter_end); it != std::sregex_iterator(); ++it) {
    EXPECT_NEAR(std::stod((*it)[1]), kPageWidth - mm(20), 0.01);
    ++counters;
  }
  EXPECT_EQ(counters, pages);
  std::string first = page_text(path, 1);
  EXPECT_THAT(first, HasSubstr("Müller & <Söhne> · Hauptstraße 1 · 12345 Berlin"));
  EXPECT_THAT(first, HasSubstr("−1.234,50 €"));
  std::string last = page_text(path, pages);
  EXPECT_THAT(last, HasSubstr("Zeile 60"));
  EXPECT_THAT(last, HasSubstr("Texte wie #titel, *fett* und [link] erscheinen, wie sie sind."));

  // Only embedded subsets of the three faces the page design uses (cairo keeps the characters
  // outside Latin-1, such as U+2212, in a second subset of the same face): no system font.
  std::istringstream fonts(testing::command_output("pdffonts " + path.string()));
  std::string line;
  std::getline(fonts, line);
  std::getline(fonts, line);
  std::set<std::string> faces;
  while (std::getline(fonts, line)) {
    std::smatch font;
    ASSERT_TRUE(std::regex_search(line, font, std::regex(R"(^[A-Z]{6}\+SourceSans3-(\w+) .* yes yes )"))) << line;
    faces.insert(font[1]);
  }
  EXPECT_EQ(faces, (std::set<std::string>{"Regular", "Semibold", "Bold"}));
}

// Short texts are first set without a width; one that does not fit must still break, and one
// that does keeps a single line whichever way it was set. A word too long for the line on its own
// breaks between its characters once it passes the overhang too, and only then.
TEST(PangoShaperTest, ATextBreaksOnlyWhenItDoesNotFitItsWidth) {
  auto shaper = PangoShaper::for_this_thread();
  ASSERT_TRUE(shaper) << shaper.error().text;
  const std::string compound = "Karosserieinstandsetzungsarbeitenmotorhaubekotfluegel";
  struct Case {
    std::string text;
    double width;
    TextAlign align;
    double overhang;
    bool breaks;
  } cases[] = {
      {"1.234,50 €", 60, TextAlign::right, 0, false},
      {"WW WW", 30, TextAlign::right, 0, true},  // short by its length, wide by its letters
      {"iiii iiii iiii iiii iiii iiii", 80, TextAlign::left, 0, false},  // long by its length, narrow letters
      {"Ausbeulen ohne Lackieren: Tür vorne links", 80, TextAlign::left, 0, true},
      {compound, 80, TextAlign::left, 0, true},
      {compound, 80, TextAlign::right, 4, true},
      {"Nr. " + compound, 120, TextAlign::left, 0, true},
      // The header of an invoice's position column: wider than its cell, within its padding.
      {"Pos.", 14.9, TextAlign::left, 4.25, false},
      {"Pos.", 14.9, TextAlign::left, 0, true},
  };
  for (const auto& c : cases) {
    auto shaped = (*shaper)->shape(c.text, TextStyle{}, c.width, c.align, c.overhang);
    EXPECT_EQ(shaped->baselines().size() > 1, c.breaks) << c.text << " " << c.overhang;
    EXPECT_LE(shaped->width(), c.width + c.overhang) << c.text << " " << c.overhang;
  }
}

// A thread keeps the texts it shaped for its next documents: what it renders after other
// documents is what a fresh thread renders.
TEST(RenderPdf, TheSameRecordGivesTheSameBytesOnTwoThreadsAtOnceAndAfterOtherDocuments) {
  const DocumentData data = invoice_with_rows(40);
  std::array<Expected<std::string, RenderError>, 2> results;
  std::thread first([&] { results[0] = render_pdf(data, {}); });
  std::thread second([&] { results[1] = render_pdf(data, {}); });
  first.join();
  second.join();
  ASSERT_TRUE(results[0]) << results[0].error().message();
  ASSERT_TRUE(results[1]) << results[1].error().message();
  EXPECT_TRUE(*results[0] == *results[1]);

  Expected<std::string, RenderError> after_others;
  std::thread later([&] {
    DocumentData narrower = invoice_with_rows(40);
    for (auto& column : std::get<TableSection>(narrower.sections[0]).columns) column.width *= 2;
    std::get<TableSection>(narrower.sections[0]).columns[0].width *= 3;
    EXPECT_TRUE(render_pdf(narrower, {}));
    EXPECT_TRUE(render_pdf(invoice_with_rows(7), {}));
    after_others = render_pdf(data, {});
  });
  later.join();
  ASSERT_TRUE(after_others) << after_others.error().message();
  EXPECT_TRUE(*after_others == *results[0]);
}

DocumentData with_logo(std::string path) {
  DocumentData data = invoice_with_rows(1);
  data.letterhead.logo = std::move(path);
  return data;
}

TEST(RenderPdf, RefusesWhatCannotBeLaidOutWithEveryFindingInOneMessage) {
  const std::string png = png_file(solid(4, 4, red, images::PixelLayout::rgba));
  DocumentData photos = with_logo("/img/logo.png");
  photos.sections.push_back(PhotosSection{"Dach", {{"/img/photo-0.jpg", "a"}, {"/img/photo-2.jpg", "b"}}});
  DocumentData bars = invoice_with_rows(1);
  bars.sections.push_back(BarsSection{"Umsatz", {{"März 2025", "1,00 €", std::numeric_limits<double>::quiet_NaN()},
                                                 {"April 2025", "1,00 €", std::numeric_limits<double>::infinity()}}});
  struct Case {
    std::string name;
    DocumentData data;
    std::vector<DocumentAsset> assets;
    std::string message;
  } cases[] = {
      {"a path without asset", with_logo("/img/logo.png"), {{"/img/logo.jpg", png}},
       "document layout failed: image /img/logo.png not found"},
      {"bytes that are no image", with_logo("/img/logo.png"), {{"/img/logo.png", "not an image"}},
       "document layout failed: image /img/logo.png could not be decoded"},
      {"the data file as an image", with_logo("/data.json"), {{"/data.json", png}},
       "document layout failed: /data.json is the document's data, not an image"},
      {"two missing photos after a good logo", photos,
       {{"/img/logo.png", png}, {"/img/photo-0.jpg", "\xFF\xD8\xFF broken"}},
       "document layout failed: image /img/photo-0.jpg could not be decoded; image /img/photo-2.jpg not found"},
      {"shares that are not finite", bars, {},
       "document layout failed: the bar \"März 2025\" has no finite share; the bar \"April 2025\" has no finite share"},
  };
  for (const auto& c : cases) {
    auto result = render_pdf(c.data, c.assets);
    ASSERT_FALSE(result) << c.name;
    EXPECT_EQ(result.error().kind, RenderErrorKind::layout) << c.name;
    EXPECT_EQ(result.error().message(), c.message) << c.name;
  }
}

// The colour of the page's pixel at a point, rendered at 72 dpi (one pixel per point).
class PagePixels : public Poppler {
 protected:
  images::Image first_page(const std::string& pdf) {
    fs::path path = write(pdf);
    testing::command_output(fmt::format("pdftoppm -png -r 72 -f 1 -l 1 -singlefile {} {}", path.string(), (folder / "page").string()));
    std::ifstream in(folder / "page.png", std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    auto image = images::decode_image(bytes.str());
    EXPECT_TRUE(image) << "no page image";
    return image ? *image : images::Image{};
  }
  static Rgba at(const images::Image& page, double x, double y) {
    return pixel(page, static_cast<std::uint32_t>(std::lround(x)), static_cast<std::uint32_t>(std::lround(y)));
  }
};

// The logo box: 18 mm high, against the right edge of the text, at the top margin.
constexpr double kLogoRight = kPageWidth - mm(20);
constexpr double kLogoTop = mm(18);

TEST_F(PagePixels, AJpegLogoStaysItsOwnStreamAndIsTurnedUprightOnThePage) {
  // Stored 200 x 100, red left and blue right; orientation 6 turns it a quarter clockwise, so the
  // upright logo is 100 x 200 (9 mm wide on the page) with red at the top.
  const std::string jpeg = jpeg_file(quadrants(200, 100, {red, blue, red, blue}, images::PixelLayout::rgb), 6);
  auto pdf = render_pdf(with_logo("/img/logo.jpg"), Assets{{"/img/logo.jpg", jpeg}});
  ASSERT_TRUE(pdf) << pdf.error().message();
  EXPECT_NE(pdf->find("/DCTDecode"), std::string::npos);
  EXPECT_NE(pdf->find(jpeg.substr(0, 64)), std::string::npos);

  auto page = first_page(*pdf);
  EXPECT_TRUE(near(at(page, kLogoRight - mm(4.5), kLogoTop + mm(4)), red, 40));
  EXPECT_TRUE(near(at(page, kLogoRight - mm(4.5), kLogoTop + mm(14)), blue, 40));
  EXPECT_TRUE(near(at(page, kLogoRight - mm(11), kLogoTop + mm(4)), white, 0));
}

TEST_F(PagePixels, PngKeepsItsAlphaWebpDrawsAndTheFirstAssetOfAPathWins) {
  // Opaque blue top half, transparent bottom half: the page shows through.
  const std::string png = png_file(quadrants(100, 100, {blue, blue, clear, clear}, images::PixelLayout::rgba));
  const std::string webp = webp_file(solid(100, 100, green, images::PixelLayout::rgb));
  auto pdf = render_pdf(with_logo("/img/logo.png"), Assets{{"/img/logo.png", png}, {"/img/logo.png", webp}});
  ASSERT_TRUE(pdf) << pdf.error().message();
  EXPECT_NE(pdf->find("/SMask"), std::string::npos);
  auto page = first_page(*pdf);
  EXPECT_TRUE(near(at(page, kLogoRight - mm(9), kLogoTop + mm(4)), blue, 8));
  EXPECT_TRUE(near(at(page, kLogoRight - mm(9), kLogoTop + mm(14)), white, 0));

  pdf = render_pdf(with_logo("/img/logo.webp"), Assets{{"/img/logo.webp", webp}});
  ASSERT_TRUE(pdf) << pdf.error().message();
  EXPECT_TRUE(near(at(first_page(*pdf), kLogoRight - mm(9), kLogoTop + mm(9)), green, 40));
}

// The images of a PDF as pdfimages lists them: sides and encoding ("jpeg" for a JPEG stream,
// "image" for pixels), the soft masks left out.
struct Embedded {
  images::Size size;
  std::string encoding;
  friend bool operator==(const Embedded&, const Embedded&) = default;
};
std::ostream& operator<<(std::ostream& out, const Embedded& e) {
  return out << e.size.width << "x" << e.size.height << " " << e.encoding;
}

class LogoPages : public PagePixels {
 protected:
  std::vector<Embedded> embedded(const std::string& pdf) {
    std::istringstream list(testing::command_output("pdfimages -list " + write(pdf).string()));
    std::vector<Embedded> out;
    std::string line;
    std::getline(list, line);
    std::getline(list, line);
    while (std::getline(list, line)) {
      std::istringstream fields(line);
      std::string page, number, type, colour, components, bits, encoding;
      std::uint32_t width = 0, height = 0;
      fields >> page >> number >> type >> width >> height >> colour >> components >> bits >> encoding;
      if (type == "image") out.push_back({{width, height}, encoding});
    }
    return out;
  }
};

// A 4:3 logo is printed 24 x 18 mm: 284 x 213 pixels at 300 dpi.
constexpr images::Size kPrinted43{284, 213};

TEST_F(LogoPages, ALogoIsEmbeddedNoLargerThanItIsPrintedAndKeepsItsPicture) {
  const auto picture = [](std::uint32_t w, std::uint32_t h, images::PixelLayout layout) {
    return quadrants(w, h, {red, green, blue, white}, layout);
  };
  struct Case {
    std::string name;
    std::string path;
    std::string file;
    Embedded expected;
  } cases[] = {
      {"a small png as it is", "/img/logo.png", png_file(picture(200, 150, images::PixelLayout::rgba)), {{200, 150}, "image"}},
      {"a small jpeg as its own stream", "/img/logo.jpg", jpeg_file(picture(200, 150, images::PixelLayout::rgb)),
       {{200, 150}, "jpeg"}},
      {"a large png", "/img/logo.png", png_file(picture(2000, 1500, images::PixelLayout::rgba)), {kPrinted43, "image"}},
      {"a large interlaced png", "/img/logo.png", interlaced_png_file(picture(2000, 1500, images::PixelLayout::rgb)),
       {kPrinted43, "image"}},
      {"a large jpeg as pixels", "/img/logo.jpg", jpeg_file(picture(2400, 1800, images::PixelLayout::rgb)),
       {kPrinted43, "image"}},
      {"a large webp", "/img/logo.webp", webp_file(picture(2000, 1500, images::PixelLayout::rgb)), {kPrinted43, "image"}},
      // Stored 1500 x 2000 and turned upright by a quarter clockwise: the same picture.
      {"a large quarter-turned png", "/img/logo.png",
       png_file(images::Image{1500, 2000, images::PixelLayout::rgb,
                              [&] {
                                // The upright picture turned a quarter counter-clockwise, as it is stored.
                                const images::Image upright = picture(2000, 1500, images::PixelLayout::rgb);
                                return images::apply_orientation(upright, images::Orientation::rotated_270).pixels;
                              }()},
                6),
       {kPrinted43, "image"}},
  };
  for (const auto& c : cases) {
    auto pdf = render_pdf(with_logo(c.path), Assets{{c.path, c.file}});
    ASSERT_TRUE(pdf) << c.name << ": " << pdf.error().message();
    EXPECT_EQ(embedded(*pdf), std::vector<Embedded>{c.expected}) << c.name;
    // The logo box is 24 mm wide at the right edge of the text, 18 mm high.
    const auto page = first_page(*pdf);
    const double left = kLogoRight - mm(24);
    EXPECT_TRUE(near(at(page, left + mm(6), kLogoTop + mm(4.5)), red, 40)) << c.name;
    EXPECT_TRUE(near(at(page, left + mm(18), kLogoTop + mm(4.5)), green, 40)) << c.name;
    EXPECT_TRUE(near(at(page, left + mm(6), kLogoTop + mm(13.5)), blue, 40)) << c.name;
    EXPECT_TRUE(near(at(page, left + mm(18), kLogoTop + mm(13.5)), white, 40)) << c.name;
  }
}

// The decoded logo is kept by its content: another file under the same path is another picture.
TEST_F(LogoPages, ALogoIsKeptByItsContentNotByItsPath) {
  for (const auto& colour : {red, blue, red}) {
    const std::string file = png_file(solid(2000, 1500, colour, images::PixelLayout::rgb));
    auto pdf = render_pdf(with_logo("/img/logo.png"), Assets{{"/img/logo.png", file}});
    ASSERT_TRUE(pdf) << pdf.error().message();
    EXPECT_TRUE(near(at(first_page(*pdf), kLogoRight - mm(12), kLogoTop + mm(9)), colour, 8));
  }
}

// A drawn logo of the largest accepted sides in a small file: decoded row by row to its print size.
TEST_F(LogoPages, ALogoOfSixteenThousandPixelsStillPrints) {
  const std::string file = palette_png_file(16000, 12000, {red, green, blue, white});
  ASSERT_LT(file.size(), 400'000u);
  auto pdf = render_pdf(with_logo("/img/logo.png"), Assets{{"/img/logo.png", file}});
  ASSERT_TRUE(pdf) << pdf.error().message();
  EXPECT_EQ(embedded(*pdf), (std::vector<Embedded>{{kPrinted43, "image"}}));
  const auto page = first_page(*pdf);
  const double left = kLogoRight - mm(24);
  EXPECT_TRUE(near(at(page, left + mm(6), kLogoTop + mm(4.5)), red, 8));
  EXPECT_TRUE(near(at(page, left + mm(18), kLogoTop + mm(13.5)), white, 8));
}

// A large logo's printed pixels outlive the process in the cache folder: a process that starts
// without them in memory prints them from there (swapped for others below, to see that it does),
// the very PDF of the first; a file there cut short is made again from the logo.
TEST_F(LogoPages, ALargeLogoIsPrintedFromItsKeptPixelsInTheNextProcess) {
  const std::string file = png_file(quadrants(2000, 1500, {green, blue, red, white}, images::PixelLayout::rgb));
  const std::string sha = sha256_hex(file);
  const Assets assets{{"/img/logo.png", file}};
  prepare_logo(file);  // as choosing it does
  const fs::path kept = application_cache_folder().value() / "logos" /
                        fmt::format("{}-{}x{}.pixels", sha, kPrinted43.width, kPrinted43.height);
  ASSERT_TRUE(fs::is_regular_file(kept));
  const auto first = render_pdf(with_logo("/img/logo.png"), assets);
  ASSERT_TRUE(first) << first.error().message();
  EXPECT_EQ(embedded(*first), (std::vector<Embedded>{{kPrinted43, "image"}}));

  forget_decoded_logos();
  EXPECT_EQ(render_pdf(with_logo("/img/logo.png"), assets), first);

  keep_printed_logo(sha, kPrinted43, solid(kPrinted43.width, kPrinted43.height, blue, images::PixelLayout::rgb));
  forget_decoded_logos();
  const auto swapped = render_pdf(with_logo("/img/logo.png"), assets);
  ASSERT_TRUE(swapped) << swapped.error().message();
  const auto page = first_page(*swapped);
  EXPECT_TRUE(near(at(page, kLogoRight - mm(18), kLogoTop + mm(4.5)), blue, 8));
  EXPECT_TRUE(near(at(page, kLogoRight - mm(6), kLogoTop + mm(13.5)), blue, 8));

  const auto size = fs::file_size(kept);
  fs::resize_file(kept, size - 1);
  forget_decoded_logos();
  EXPECT_EQ(render_pdf(with_logo("/img/logo.png"), assets), first);
  EXPECT_EQ(fs::file_size(kept), size);
}

}  // namespace
}  // namespace korvanta::documents
