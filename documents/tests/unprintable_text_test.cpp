// Characters the text engine refuses, in every text a document prints: cairo fails a whole PDF
// for one noncharacter ("input string not valid UTF-8") and pango ends a text at NUL, so with one
// in an issued invoice's frozen snapshot its PDF and every reminder of it would fail for ever. Each
// text of the records a document is built from (the snapshot, the reminder, the case's customer,
// vehicle, job and calculation, the issuer) is set to a marker of its own followed by the
// character; every document renders, and its text, read back with pdftotext, shows U+FFFD right
// after each marker it prints. The characters the engine takes stay as they are.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <concepts>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "base/tests/command_output.hpp"
#include "documents/case_builders.hpp"
#include "documents/issued_builders.hpp"
#include "documents/pango_text.hpp"
#include "documents/render_pdf.hpp"
#include "documents/statistics_report.hpp"
#include "store/records/field_table.hpp"
#include "store/tests/image_fixtures.hpp"
#include "store/tests/store_fixture.hpp"

namespace korvanta::documents {
namespace {

namespace fs = std::filesystem;
namespace images = store::images;
using ::testing::HasSubstr;

const std::string kReplacement = "\uFFFD";

template <class T>
concept Text = std::same_as<T, std::string>;
template <class T>
concept Markable = Text<T> || store::HasFields<T>;
template <class T>
struct OptionalOf {};
template <class T>
struct OptionalOf<std::optional<T>> {
  using type = T;
};
template <class T>
struct ListOf {};
template <class T>
struct ListOf<std::vector<T>> {
  using type = T;
};
template <class T>
concept MarkableOptional = requires { typename OptionalOf<T>::type; } && Markable<typename OptionalOf<T>::type>;
template <class T>
concept MarkableList = requires { typename ListOf<T>::type; } && Markable<typename ListOf<T>::type>;

// Sets every text a record holds, with those of its parts and lists, each made present (a list
// given one element when empty), to "Q{n}Q" followed by the character and "Z"; keeps each text's
// marker by its path ("recipient.name", "lines.description").
class Marking {
 public:
  explicit Marking(std::string character) : character_(std::move(character)) {}

  template <store::HasFields V>
  void mark(V& value, const std::string& path = "") {
    store::for_each_field<V>([&](const auto& field) {
      member(store::field_of(value, field), path.empty() ? std::string(field.name) : path + "." + std::string(field.name));
    });
  }
  void mark_text(std::string& text, const std::string& path) {
    const std::string marker = fmt::format("Q{}Q", markers_.size());
    text = marker + character_ + "Z";
    markers_.emplace(marker, path);
    paths_.emplace(path, marker);
  }
  // marker -> path
  const std::map<std::string, std::string>& markers() const { return markers_; }
  const std::string& marker_of(const std::string& path) const { return paths_.at(path); }

 private:
  template <class M>
  void member(M& m, const std::string& path) {
    if constexpr (Text<M>) {
      mark_text(m, path);
    } else if constexpr (store::HasFields<M>) {
      mark(m, path);
    } else if constexpr (MarkableOptional<M>) {
      if (!m) m.emplace();
      member(*m, path);
    } else if constexpr (MarkableList<M>) {
      if (m.empty()) m.emplace_back();
      for (auto& element : m) member(element, path);
    }
  }

  std::string character_;
  std::map<std::string, std::string> markers_;
  std::map<std::string, std::string> paths_;  // a list's first element
};

// One issued invoice and its reminder, as frozen, and one repair case, with what each prints.
struct Records {
  store::DocumentSnapshot snapshot;
  store::ReminderData reminder;
  store::InvoicingConfig config;
  store::Customer customer;
  store::Vehicle vehicle;
  store::Job job;
  store::JobCalculation calculation;
  std::vector<ReportPhoto> photos{1};
  std::string terms;
  std::string note;
  core::StatisticsReport report;

  explicit Records(Marking& marking) {
    snapshot.issue_date = snapshot.service_date = reminder.reminder_date = reminder.deadline = {2025, 3, 5};
    snapshot.lines.emplace_back().quantity = *Decimal::parse("1");
    snapshot.tax_groups.emplace_back().rate_percent = *Decimal::parse("19.00");
    marking.mark(snapshot, "snapshot");
    marking.mark(reminder, "reminder");
    marking.mark(config.issuer, "config.issuer");
    customer.data.kind = store::CustomerKind::business;
    marking.mark(customer, "customer");
    marking.mark(vehicle, "vehicle");
    marking.mark(job, "job");
    calculation.data.items.emplace_back().quantity = *Decimal::parse("2");
    calculation.data.items.front().unit_price = 1000;
    marking.mark(calculation, "calculation");
    photos.front().image = store::testing::jpeg_file(store::testing::solid(40, 30, store::testing::red, images::PixelLayout::rgb));
    marking.mark_text(photos.front().original_name, "photo.original_name");
    photos.front().caption.emplace();
    marking.mark_text(*photos.front().caption, "photo.caption");
    marking.mark_text(terms, "terms");
    marking.mark_text(note, "note");
    config.tax_codes = {{"S19", "USt 19 %", *Decimal::parse("19.00"), store::TaxTreatment::taxable, std::nullopt}};
    report.from = {2025, 1, 1};
    report.to = {2025, 3, 31};
    report.total_net = 5000;
    report.by_customer.emplace_back().net = 5000;
    marking.mark_text(report.by_customer.front().label, "report.customer");
    report.by_damage_type.emplace_back().net = 5000;
    marking.mark_text(report.by_damage_type.front().label, "report.damage_type");
  }

  CaseDocumentContext context() const { return {config, customer, job, &vehicle, nullptr, Date{2025, 3, 5}}; }

  // Each document of the program, by name.
  std::vector<std::pair<std::string, BuiltDocument>> documents() const {
    std::vector<std::pair<std::string, BuiltDocument>> built;
    built.emplace_back("invoice", build_invoice_document(snapshot, nullptr));
    auto cancellation = snapshot;
    cancellation.kind = store::DocumentKind::cancellation;
    built.emplace_back("cancellation", build_invoice_document(cancellation, nullptr));
    built.emplace_back("reminder", build_reminder_document(snapshot, reminder, nullptr));
    built.emplace_back("repair order", build_repair_order(context(), &calculation, terms).value());
    built.emplace_back("photo report", build_photo_report(context(), photos).value());
    built.emplace_back("acceptance", build_acceptance_document(context()));
    built.emplace_back("handover", build_handover_protocol(context()));
    built.emplace_back("cost estimate", build_cost_estimate(context(), calculation, "S19", note).value());
    built.emplace_back("statistics report", build_statistics_report(report, config.issuer, nullptr, {2025, 4, 2}));
    return built;
  }
};

// What a document prints of each text, by the texts' paths, that must show.
const std::map<std::string, std::vector<std::string>> kPrinted = {
    {"invoice", {"snapshot.issuer.name", "snapshot.issuer.phone", "snapshot.issuer.legal_footer", "snapshot.recipient.name",
                 "snapshot.lines.description", "snapshot.lines.unit", "snapshot.customer_notes", "snapshot.document_number",
                 "snapshot.vehicle.vin"}},
    {"cancellation", {"snapshot.cancellation_reason", "snapshot.corrects.document_number"}},
    {"reminder", {"snapshot.issuer.phone", "snapshot.issuer.bank.iban", "reminder.text", "reminder.invoice_number"}},
    {"repair order", {"config.issuer.phone", "customer.last_name", "customer.company_name", "vehicle.registration_number",
                      "job.damage_type", "job.damage_description", "terms"}},
    {"photo report", {"photo.caption", "vehicle.vin"}},
    {"acceptance", {"vehicle.make", "job.job_number"}},
    {"handover", {"vehicle.model", "customer.city"}},
    {"cost estimate", {"config.issuer.phone", "calculation.data.items.description", "note"}},
    {"statistics report", {"config.issuer.name", "report.customer", "report.damage_type"}},
};

class UnprintableText : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = store::testing::fresh_folder("unprintable");
    setenv("XDG_CACHE_HOME", (folder_ / "cache").c_str(), 1);
  }
  void TearDown() override { fs::remove_all(folder_); }

  // The document's text in the order it is drawn, without white space, so that a text broken over
  // lines reads as one.
  std::string drawn_text(const std::string& pdf) {
    const fs::path path = folder_ / "document.pdf";
    std::ofstream(path, std::ios::binary) << pdf;
    std::string text = korvanta::testing::command_output(fmt::format("pdftotext -raw {} -", path.string()));
    std::erase_if(text, [](char c) { return c == ' ' || c == '\n' || c == '\f'; });
    return text;
  }
  struct Printed {
    std::string document;
    std::string pdf;
    std::string text;  // as drawn_text reads it
  };
  // Every document of the records that `marking` marks, rendered; one that does not render fails
  // the test.
  std::vector<Printed> print_all(Marking& marking) {
    const Records records(marking);
    std::vector<Printed> printed;
    for (const auto& [document, built] : records.documents()) {
      auto pdf = render_pdf(built.data, built.assets);
      EXPECT_TRUE(pdf) << document << ": " << (pdf ? std::string() : pdf.error().message());
      if (pdf) printed.push_back({document, *pdf, drawn_text(*pdf)});
    }
    EXPECT_EQ(printed.size(), kPrinted.size());
    return printed;
  }
  std::string info(const std::string& pdf) {
    const fs::path path = folder_ / "document.pdf";
    std::ofstream(path, std::ios::binary) << pdf;
    return korvanta::testing::command_output("pdfinfo " + path.string());
  }

  fs::path folder_;
};

// Every refused character, one after another, in every text at once: each prints as U+FFFD.
TEST_F(UnprintableText, EachRefusedCharacterPrintsAsTheReplacementWhereverItStands) {
  const std::string refused[] = {
      std::string(1, '\0'),  // NUL
      "\uFDD0",    "\uFDEF",
      "\xEF\xBF\xBE",      // U+FFFE
      "\xEF\xBF\xBF",      // U+FFFF
      "\xF0\x9F\xBF\xBE",  // U+1FFFE
      "\xF1\x9F\xBF\xBF",  // U+5FFFF
      "\xF4\x8F\xBF\xBE",  // U+10FFFE
      "\xF4\x8F\xBF\xBF",  // U+10FFFF
      kReplacement,         // itself, which the fonts lack
      "\xFF",               // an invalid byte
  };
  std::string characters;
  std::string replaced;
  for (const auto& character : refused) {
    characters += character;
    replaced += kReplacement;
  }
  ASSERT_EQ(printable_text(characters), replaced);
  Marking marking(characters);
  for (const auto& [document, pdf, text] : print_all(marking)) {
    for (const auto& path : kPrinted.at(document)) {
      EXPECT_THAT(text, HasSubstr(marking.marker_of(path) + replaced + "Z")) << document << ": " << path;
    }
    for (const auto& [marker, path] : marking.markers()) {
      for (std::size_t at = text.find(marker); at != std::string::npos; at = text.find(marker, at + 1)) {
        EXPECT_EQ(text.substr(at + marker.size(), replaced.size() + 1), replaced + "Z") << document << ": " << path;
      }
    }
    if (document == "invoice") {
      // The title and the author of the PDF too.
      const std::string metadata = info(pdf);
      EXPECT_THAT(metadata, HasSubstr("Title:           Rechnung " + marking.marker_of("snapshot.document_number") + replaced + "Z\n"));
      EXPECT_THAT(metadata, HasSubstr("Author:          " + marking.marker_of("snapshot.issuer.name") + replaced + "Z\n"));
    }
  }
}

TEST_F(UnprintableText, CharactersTheEngineTakesAreKept) {
  const std::string kept[] = {
      "\x01",       // a C0 control
      "\u0085",     // a C1 control
      "\u2028",     // the line separator
      "\uFEFF",     // the byte order mark
      "\uE000",     // private use
      "\u0378",     // unassigned
      "\U0001D400",  // a letter beyond the first plane
  };
  std::string characters;
  for (const auto& character : kept) characters += character;
  EXPECT_EQ(printable_text(characters), characters);
  Marking marking(characters);
  for (const auto& [document, pdf, text] : print_all(marking)) {
    EXPECT_THAT(text, HasSubstr(marking.marker_of(kPrinted.at(document).front()))) << document;
  }
}

TEST(PrintableText, ReplacesEachRefusedCharacterAloneAndKeepsTheRest) {
  EXPECT_EQ(printable_text("Müller & Söhne · 1.234,50 €"), "Müller & Söhne · 1.234,50 €");
  EXPECT_EQ(printable_text(std::string("a\0b\xEF\xBF\xBE" "c\xF4\x8F\xBF\xBF", 10)), "a\uFFFDb\uFFFDc\uFFFD");
  // Next to a noncharacter, the characters closest to it are printable.
  EXPECT_EQ(printable_text("\uFDCF\uFDD0\uFDEF\uFDF0\uFFFD\U0001FFFD"), "\uFDCF\uFFFD\uFFFD\uFDF0\uFFFD\U0001FFFD");
  EXPECT_EQ(printable_text("a\xC3" "b"), "a\uFFFDb");
}

}  // namespace
}  // namespace korvanta::documents
