// An invoice of several pages through the built harness binary, as a workshop with a tall footer
// issues it: the issuer with two phone numbers, a long web address, a bank account and an
// eight-line legal footer; lines whose descriptions hold a long compound word and a word of 2,000
// characters. Its PDF is read back with poppler's pdftotext, the words with their boxes.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <algorithm>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "base/json.hpp"
#include "desktop/harness/tests/harness_run.hpp"

namespace korvanta::desktop::harness {
namespace {

namespace fs = std::filesystem;
using testing::command_output;
using testing::line_value;
using testing::request;
using testing::TempFolder;

constexpr double kPointsPerMm = 72.0 / 25.4;
constexpr double kPageWidth = 210 * kPointsPerMm;
constexpr double kPageHeight = 297 * kPointsPerMm;
// The boxes pdftotext reports are rounded to a few decimals, and a right-aligned line's end to
// the advance of its last glyph.
constexpr double kSlack = 0.05;

const std::vector<std::string> kNow = {"--now", "2026-03-05T10:00:00Z"};

std::vector<Json> run(const TempFolder& folder, const std::vector<Json>& requests) {
  std::vector<std::string> lines;
  for (const auto& r : requests) lines.push_back(to_compact_text(r));
  std::vector<Json> answers;
  for (const auto& line : testing::run_harness(folder.path(), lines, kNow)) answers.push_back(line_value(line));
  return answers;
}

struct Word {
  std::size_t page = 0;  // from 1
  double x_min = 0, y_min = 0, x_max = 0, y_max = 0;
  std::string text;
};

// Every word of the PDF with its box, page by page (pdftotext writes &amp; and the like for
// markup characters; the words looked at here have none).
std::vector<Word> words_of(const fs::path& pdf) {
  const std::string boxes = command_output("pdftotext -bbox " + pdf.string() + " -");
  const std::regex word(R"re(<page |<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>)re");
  std::vector<Word> words;
  std::size_t page = 0;
  for (auto it = std::sregex_iterator(boxes.begin(), boxes.end(), word); it != std::sregex_iterator(); ++it) {
    const auto& m = *it;
    if (!m[1].matched) {
      ++page;
      continue;
    }
    words.push_back({page, std::stod(m[1]), std::stod(m[2]), std::stod(m[3]), std::stod(m[4]), m[5]});
  }
  return words;
}

// The pieces of `word` as the PDF prints them, in reading order (page, then line), joined.
std::string joined_pieces(std::vector<Word> words, const std::string& word, std::size_t shortest) {
  std::erase_if(words, [&](const Word& w) { return w.text.size() < shortest || word.find(w.text) == std::string::npos; });
  std::sort(words.begin(), words.end(), [](const Word& a, const Word& b) {
    return std::tie(a.page, a.y_min, a.x_min) < std::tie(b.page, b.y_min, b.x_min);
  });
  std::string joined;
  for (const auto& w : words) joined += w.text;
  return joined;
}

const std::vector<std::string> kLegalFooter = {
    "Dellenwerk Berlin GmbH", "Geschäftsführer: Max Mustermann", "Amtsgericht Berlin-Charlottenburg",
    "HRB 123456 B",           "Sitz der Gesellschaft: Berlin",   "Es gelten unsere Geschäftsbedingungen.",
    "Gerichtsstand ist Berlin.", "Irrtümer vorbehalten."};

Json config() {
  std::string legal;
  for (const auto& line : kLegalFooter) legal += line + "\n";
  return Json{
      {"issuer",
       {{"name", "Dellenwerk Berlin GmbH"}, {"street", "Hauptstraße 1"}, {"postal_code", "12345"}, {"city", "Berlin"},
        {"country_code", "DE"}, {"tax_number", "12/345/67890"}, {"vat_id", "DE123456789"},
        {"email", "info@dellenwerk.de"}, {"phone", "030 1234567"}, {"phone2", "0171 7654321"},
        {"website", "www.dellenwerk-ausbeultechnik-berlin-brandenburg.de/kontakt/anfahrt"},
        {"bank", {{"account_holder", "Dellenwerk Berlin GmbH"}, {"iban", "DE02 1203 0000 0000 2020 51"},
                  {"bic", "BYLADEM1001"}, {"bank_name", "Deutsche Kreditbank Berlin"}}},
        {"legal_footer", legal}}},
      {"tax_codes", Json::array({{{"code", "S19"}, {"label", "USt 19 %"}, {"rate_percent", "19"}, {"treatment", "taxable"}}})},
      {"tax_rounding", "per_line"},
      {"invoice_series", {{"series", "invoice"}, {"prefix", "RE-"}, {"width", 4}, {"yearly_reset", true}}},
      {"cancellation_series", {{"series", "cancellation"}, {"prefix", "ST-"}, {"width", 4}, {"yearly_reset", true}}},
      {"payment_terms_days", 14}};
}

TEST(DocumentLayoutRoundTrip, ATallFooterAndLongWordsStayOnThePageAndInTheirColumns) {
  const std::string compound = "Karosserieinstandsetzungsarbeitenmotorhaubekotfluegel";
  std::string unbroken;
  while (unbroken.size() < 2000) unbroken += static_cast<char>('a' + unbroken.size() % 26);

  TempFolder folder;
  const auto setup = run(folder, {
      request("initialize_workspace", {{"input", {"Dellenwerk", "PC", "Ina Ober"}}}),
      request("update_invoicing_config", {{"opId", "0190f7a1-0000-7000-8000-0000000007a1"}, {"config", config()}}),
      request("create_customer", {{"opId", "0190f7a1-0000-7000-8000-0000000007a2"},
                                  {"data", {{"kind", "individual"}, {"first_name", "Anna"}, {"last_name", "Maier"},
                                            {"street", "Weg 2"}, {"postal_code", "10115"}, {"city", "Berlin"},
                                            {"country_code", "DE"}}}}),
  });
  ASSERT_EQ(setup.at(1)["ok"], 1) << setup.at(1);
  Json lines = Json::array();
  for (int i = 1; i <= 30; ++i) lines.push_back({fmt::format("Position {}", i), "1", "Std.", 9000, "0", "S19"});
  lines.push_back({compound, "1.5", "Std.", 123450, "0", "S19"});
  lines.push_back({unbroken, "2", "Std.", 4500, "0", "S19"});
  for (int i = 33; i <= 40; ++i) lines.push_back({fmt::format("Position {}", i), "1", "Std.", 9000, "0", "S19"});
  const auto drafted = run(folder, {request("create_draft", {{"opId", "0190f7a1-0000-7000-8000-0000000007a3"},
                                                             {"data", {{"customer_id", setup.at(2)["ok"]["id"]},
                                                                       {"service_date", "2026-03-02"},
                                                                       {"lines", lines}}}})});
  ASSERT_TRUE(drafted.at(0)["ok"]["id"].is_string()) << drafted.at(0);
  const auto issued = run(folder, {request("issue_invoice", {{"opId", "0190f7a1-0000-7000-8000-0000000007a4"},
                                                             {"draftId", drafted[0]["ok"]["id"]},
                                                             {"version", 1},
                                                             {"issueDate", "2026-03-05"}})});
  ASSERT_TRUE(issued.at(0)["ok"]["id"].is_string()) << issued.at(0);
  const auto rendered = run(folder, {request("issued_document_pdf", {{"id", issued[0]["ok"]["id"]}})});
  const std::string sha256 = rendered.at(0)["ok"].value("sha256", "");
  ASSERT_EQ(sha256.size(), 64U) << rendered.at(0);
  const fs::path pdf = folder.path() / "data" / "attachments" / sha256.substr(0, 2) / sha256;
  ASSERT_TRUE(fs::exists(pdf));

  const std::string info = command_output("pdfinfo " + pdf.string());
  std::smatch pages_line;
  ASSERT_TRUE(std::regex_search(info, pages_line, std::regex(R"(Pages:\s+(\d+))"))) << info;
  const std::size_t pages = std::stoul(pages_line[1]);
  ASSERT_GE(pages, 3U);

  // Every page carries the whole footer, its counter included, and nothing reaches within 10 mm
  // of the paper's lower edge.
  for (std::size_t p = 1; p <= pages; ++p) {
    const std::string text = command_output(fmt::format("pdftotext -layout -f {0} -l {0} {1} -", p, pdf.string()));
    EXPECT_NE(text.find(fmt::format("Seite {} von {}", p, pages)), std::string::npos) << "page " << p << "\n" << text;
    EXPECT_NE(text.find("Irrtümer vorbehalten."), std::string::npos) << "page " << p;
    EXPECT_NE(text.find("Tel. 0171 7654321"), std::string::npos) << "page " << p;
  }
  // A header a little wider than its cell keeps its word: "Pos." on every page, never broken.
  const std::vector<Word> words = words_of(pdf);
  EXPECT_EQ(std::count_if(words.begin(), words.end(), [](const Word& w) { return w.text == "Pos."; }), pages);
  ASSERT_FALSE(words.empty());
  for (const auto& w : words) {
    EXPECT_LE(w.y_max, kPageHeight - 10 * kPointsPerMm + kSlack) << "page " << w.page << ": " << w.text;
    EXPECT_GE(w.y_min, -kSlack) << w.text;
    EXPECT_LE(w.x_max, kPageWidth - 20 * kPointsPerMm + kSlack) << "page " << w.page << ": " << w.text;
  }

  // The description column of the invoice: weight 8 of 20 after the position's 1, within the
  // 165 mm of text width, less its 1.5 mm of padding each side.
  const double column = 165 * kPointsPerMm / 20;
  const double left = 25 * kPointsPerMm + column + 1.5 * kPointsPerMm;
  const double right = 25 * kPointsPerMm + 9 * column - 1.5 * kPointsPerMm;
  EXPECT_EQ(joined_pieces(words, compound, 3), compound);
  EXPECT_EQ(joined_pieces(words, unbroken, 1), unbroken);
  std::size_t pieces = 0;
  for (const auto& w : words) {
    const bool of_compound = w.text.size() >= 3 && compound.find(w.text) != std::string::npos;
    const bool of_unbroken = unbroken.find(w.text) != std::string::npos;
    if (!of_compound && !of_unbroken) continue;
    ++pieces;
    EXPECT_GE(w.x_min, left - kSlack) << "page " << w.page << ": " << w.text;
    EXPECT_LE(w.x_max, right + kSlack) << "page " << w.page << ": " << w.text;
  }
  EXPECT_GT(pieces, 2000U / 60);
  // The 2,000 characters run over a page break.
  std::vector<std::size_t> pages_of_unbroken;
  for (const auto& w : words) {
    if (w.text.size() > 10 && unbroken.find(w.text) != std::string::npos) pages_of_unbroken.push_back(w.page);
  }
  ASSERT_FALSE(pages_of_unbroken.empty());
  EXPECT_LT(pages_of_unbroken.front(), pages_of_unbroken.back());
}

}  // namespace
}  // namespace korvanta::desktop::harness
