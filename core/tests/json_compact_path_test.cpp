// The compact path (json.hpp) reads a stored form's text with a grammar of its own, beside the
// strict reader's. Held here against each other, over every form with a field list that has a
// compact path: on the writer's own texts of generated values, and on those texts mutated, read
// from a text and from a stored column. The two agree when the compact path gives the strict
// reader's value, or declines and the strict reader answers; the entry points (compact first)
// then answer exactly what the strict reader alone answers, value or refusal.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <concepts>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "base/date.hpp"
#include "base/decimal.hpp"
#include "base/identifier.hpp"
#include "base/json.hpp"
#include "core/document_settings.hpp"
#include "core/email/email_settings.hpp"
#include "core/email/email_templates.hpp"
#include "core/email/sent_email.hpp"
#include "core/invoice/calculation.hpp"
#include "store/records/invoicing_config.hpp"
#include "core/invoice/document_number.hpp"
#include "core/invoice/line_templates.hpp"
#include "core/invoice/tax_code.hpp"
#include "core/payments/payment_reminder.hpp"
#include "core/payments/payment_service.hpp"
#include "core/payments/reminder_settings.hpp"
#include "core/pdr/settings.hpp"
#include "core/pdr/work_catalog.hpp"
#include "store/column_json.hpp"
#include "store/records/attachment.hpp"
#include "store/records/calculation_data.hpp"
#include "store/records/case_document.hpp"
#include "store/records/document_snapshot.hpp"
#include "store/records/email_message.hpp"
#include "store/records/estimate_item.hpp"
#include "store/records/export_manifest_json.hpp"
#include "store/records/invoice_draft.hpp"
#include "store/records/issued_document.hpp"
#include "store/records/issuer_profile.hpp"
#include "store/records/job_calculation.hpp"
#include "store/records/panel_entry.hpp"
#include "store/records/payment_reminder.hpp"
#include "store/records/rates.hpp"
#include "store/records/record_json.hpp"
#include "store/rows/record_row_json.hpp"
#include "store/sqlite.hpp"

namespace korvanta {
namespace {

// Texts the writer writes plainly and texts it escapes (which the compact path leaves to the
// strict reader).
constexpr std::array<std::string_view, 9> kTexts{
    "", "Kotflügel vorne links", "Tür \"hinten\"", "C:\\Werkstatt", "zwei\nZeilen", "\t", "€ 12,50", "日本", "x"};
constexpr std::array<std::string_view, 7> kDecimals{"0", "12.50", "-3.125", "0.001", "1000000", "19", "-0.5"};
constexpr std::array<std::string_view, 3> kIdentifiers{"0190a0b0-c0d0-7abc-8def-0123456789ab",
                                                       "00000000-0000-0000-0000-000000000000",
                                                       "ffffffff-ffff-7fff-bfff-ffffffffffff"};
constexpr std::array<std::int64_t, 5> kDays{0, 20454, -719162, 2932896, 11016};

template <class T>
inline constexpr bool always_false = false;

// A value of each member type, drawn from a small table of plain and awkward ones.
class Generator {
 public:
  explicit Generator(std::uint64_t seed) : rng_(seed) {}

  template <class T>
  void fill(T& value) {
    if constexpr (std::same_as<T, std::string>) {
      value = std::string(kTexts[pick(kTexts.size())]);
    } else if constexpr (std::same_as<T, bool>) {
      value = pick(2) == 1;
    } else if constexpr (std::integral<T>) {
      using Limits = std::numeric_limits<T>;
      const std::array<T, 5> choices{T{0}, T{1}, T{42}, Limits::max(), Limits::min()};
      value = choices[pick(choices.size())];
    } else if constexpr (store::IsOptional<T>::value) {
      if (pick(3) == 0) {
        value.reset();
      } else {
        fill(value.emplace());
      }
    } else if constexpr (store::IsVector<T>::value) {
      value.clear();
      for (std::size_t n = pick(3); n > 0; --n) fill(value.emplace_back());
    } else if constexpr (std::same_as<T, Date>) {
      value = date_from_days(kDays[pick(kDays.size())]);
    } else if constexpr (std::same_as<T, Decimal>) {
      value = *Decimal::parse(kDecimals[pick(kDecimals.size())]);
    } else if constexpr (std::same_as<T, Identifier>) {
      value = *parse_identifier(kIdentifiers[pick(kIdentifiers.size())]);
    } else if constexpr (store::KeyedEnum<T>) {
      value = static_cast<T>(pick(store::keys_of<T>().size()));
    } else if constexpr (store::FieldValue<T>) {
      store::for_each_field<T>([&](const auto& field) { fill(store::field_of(value, field)); });
    } else {
      static_assert(always_false<T>, "a member type the compact path reads needs a generator here");
    }
  }

 private:
  std::size_t pick(std::size_t count) { return static_cast<std::size_t>(rng_() % count); }
  std::mt19937_64 rng_;
};

// What a read answers, as one comparable text.
template <class T, class E>
std::string outcome(const Expected<T, E>& read) {
  if (read) return "value " + json_text(*read);
  return "refusal " + read.error().text();
}

// The texts a value's text is mutated into: each a byte removed, doubled, replaced by a digit or a
// backslash, or preceded by a blank or a quotation mark at a spread of places, and whole forms the
// writer never writes (laid out, sorted, an escaped letter, cut short).
std::vector<std::string> mutations(const std::string& text, const Json& sorted, const OrderedJson& ordered) {
  std::vector<std::string> out;
  const std::size_t step = std::max<std::size_t>(1, text.size() / 64);
  for (std::size_t at = 0; at < text.size(); at += step) {
    out.push_back(std::string(text).erase(at, 1));
    out.push_back(std::string(text).insert(at, 1, text[at]));
    out.push_back(std::string(text).replace(at, 1, "0"));
    out.push_back(std::string(text).replace(at, 1, "\\"));
    out.push_back(std::string(text).insert(at, " "));
    out.push_back(std::string(text).insert(at, "\""));
  }
  out.push_back(to_pretty_text(ordered));
  out.push_back(to_compact_text(sorted));
  out.push_back(text.substr(0, text.size() / 2));
  out.push_back(text + " ");
  out.push_back(text + "{}");
  if (const auto string_value = text.find(":\""); string_value != std::string::npos) {
    const std::size_t letter = string_value + 2;
    if (letter < text.size() && std::isalnum(static_cast<unsigned char>(text[letter]))) {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\u%04x", static_cast<unsigned>(text[letter]));
      out.push_back(std::string(text).replace(letter, 1, escape));
    }
  }
  return out;
}

class CompactPath {
 public:
  CompactPath() : db_(*store::Database::open(":memory:", store::kOpenReadWrite | store::kOpenCreate)) {}

  // The text read on both paths, from a text and from a column; `own`: the writer's own text of a
  // value, which the compact path reads itself unless a string in it holds an escape.
  template <class T>
  void hold(const std::string& text, bool own, std::string_view form) {
    SCOPED_TRACE(::testing::Message() << form << " " << text);
    const std::string strict = outcome(from_json_text<T>(text, read_json<T>));
    EXPECT_EQ(outcome(from_json_text<T>(text)), strict);
    T compact{};
    if (read_compact_text(text, compact)) {
      EXPECT_EQ("value " + json_text(compact), strict);
    } else {
      EXPECT_FALSE(own && text.find('\\') == std::string::npos) << "the compact path declined the writer's own text";
    }
    if (own) {
      EXPECT_EQ(strict.substr(0, 6), "value ");
    }

    auto statement = db_.prepare("SELECT ?1 AS doc");
    ASSERT_TRUE(statement);
    ASSERT_TRUE(statement->bind(1, text));
    ASSERT_EQ(statement->step(), true);
    const store::Row row(*statement);
    EXPECT_EQ(outcome(store::json_document_column<T>(row, "doc")),
              outcome(store::json_document_column<T>(row, "doc", read_json<T>)));
  }

  template <class T>
  void hold_form(std::string_view form) {
    for (std::uint64_t seed = 1; seed <= 4; ++seed) {
      T value{};
      Generator(seed * 7919 + form.size()).fill(value);
      const std::string text = json_text(value);
      hold<T>(text, true, form);
      for (const auto& mutated : mutations(text, Json(value), OrderedJson(value))) hold<T>(mutated, false, form);
    }
  }

 private:
  store::Database db_;
};

// Every form with a field list that has a compact path; the others are read by the strict reader
// alone.
template <class T>
void hold_if_compact(CompactPath& path, std::string_view form) {
  if constexpr (store::FieldValue<T> && CompactReadable<T>) path.hold_form<T>(form);
}

#define KORVANTA_HOLD(T) hold_if_compact<T>(path, #T)

// The largest stored forms have a compact path: the test below reads them on both paths.
static_assert(CompactReadable<store::DocumentSnapshot> && CompactReadable<store::DraftLine>);

TEST(JsonCompactPath, AgreesWithTheStrictReaderOnEveryStoredForm) {
  CompactPath path;
  KORVANTA_HOLD(store::Attachment);
  KORVANTA_HOLD(store::BankAccount);
  KORVANTA_HOLD(store::CalculatedLine);
  KORVANTA_HOLD(store::CalculationData);
  KORVANTA_HOLD(store::CorrectedDocument);
  KORVANTA_HOLD(store::DocumentSnapshot);
  KORVANTA_HOLD(store::DocumentTotals);
  KORVANTA_HOLD(store::DraftLine);
  KORVANTA_HOLD(store::EmailMessageData);
  KORVANTA_HOLD(store::EstimateItem);
  KORVANTA_HOLD(store::ExportConfiguration);
  KORVANTA_HOLD(store::ExportIssue);
  KORVANTA_HOLD(store::ExportManifest);
  KORVANTA_HOLD(store::ExportRequest);
  KORVANTA_HOLD(store::Incidentals);
  KORVANTA_HOLD(store::PanelEntry);
  KORVANTA_HOLD(store::Rates);
  KORVANTA_HOLD(store::Recipient);
  KORVANTA_HOLD(store::ReconciliationTotals);
  KORVANTA_HOLD(store::ReminderData);
  KORVANTA_HOLD(store::SentAttachment);
  KORVANTA_HOLD(store::SourceRef);
  KORVANTA_HOLD(store::TaxCodeTotals);
  KORVANTA_HOLD(store::TaxGroup);
  KORVANTA_HOLD(store::ValidationReport);
  KORVANTA_HOLD(store::VehicleSnapshot);
  KORVANTA_HOLD(store::DocumentSettings);
  KORVANTA_HOLD(store::EmailSettings);
  KORVANTA_HOLD(store::EmailTemplate);
  KORVANTA_HOLD(store::EmailTemplates);
  KORVANTA_HOLD(store::ImageRef);
  KORVANTA_HOLD(core::SendEmailInput);
  KORVANTA_HOLD(core::invoice::DraftPreview);
  KORVANTA_HOLD(store::InvoicingConfig);
  KORVANTA_HOLD(store::LineTemplate);
  KORVANTA_HOLD(store::LineTemplates);
  KORVANTA_HOLD(store::NumberSeries);
  KORVANTA_HOLD(store::TaxCode);
  KORVANTA_HOLD(store::LevelSettings);
  KORVANTA_HOLD(core::payments::PaymentInput);
  KORVANTA_HOLD(core::payments::ReminderRequest);
  KORVANTA_HOLD(store::ReminderSettings);
  KORVANTA_HOLD(store::CatalogGroup);
  KORVANTA_HOLD(store::CatalogItem);
  KORVANTA_HOLD(store::PdrSettings);
  KORVANTA_HOLD(store::WorkCatalog);
}

}  // namespace
}  // namespace korvanta
