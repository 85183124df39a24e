// The domain's JSON forms with a field list, each pinned once through a fully filled value and one
// with every optional member absent: the text reads back as the value, so do its sorted value and
// (for a form without a table) the array of its members in list order, and the text written
// straight from the fields is the bytes of the value's own text (the stored columns are written
// the first way, the answers often the second).
#include <gtest/gtest.h>

#include <string>

#include "base/decimal.hpp"
#include "core/payments/payment_reminder.hpp"
#include "core/pdr/calculation_data.hpp"
#include "core/pdr/job_calculation.hpp"
#include "core/pdr/work_catalog.hpp"

namespace korvanta::core {
namespace {

Decimal decimal(std::string_view text) { return Decimal::parse(text).value(); }

pdr::Rates full_rates() { return {9500, 8000, 7500, decimal("12.5"), 7000, 6000, 4500}; }

pdr::PanelEntry full_panel() {
  return {store::Panel::tuer_vl, true, true, 4294967295u, pdr::PanelPricing::labour(decimal("2.50")),
          "Delle \"innen\" über der Leiste"};
}

pdr::EstimateItem full_item() {
  return {pdr::ItemSection::paint, "L1",  "Lackierung Tür", store::Panel::tuer_hr, decimal("1.50"), -5,
          "k1",                    pdr::PaintKind::spot_repair, pdr::RateKind::paint};
}

pdr::CalculationData full_calculation() {
  pdr::CalculationData data{pdr::LabourUnit::aw12, 9000, decimal("2.50"), decimal("10"), decimal("5"), true};
  data.panels = {full_panel(), {store::Panel::dach, false, false, std::nullopt, pdr::PanelPricing::price(100), {}}};
  data.items = {full_item(), {.section = pdr::ItemSection::parts, .description = "Clip"}};
  data.incidentals = {true, decimal("0.75"), 1200, 300, decimal("1.5"), true};
  data.rates = full_rates();
  return data;
}

struct RatesForm {
  using Value = pdr::Rates;
  static Value full() { return full_rates(); }
  static Value minimal() { return {}; }
};

struct SettingsForm {
  using Value = pdr::PdrSettings;
  static Value full() { return {9000, pdr::LabourUnit::aw10, decimal("25"), decimal("10"), decimal("3.5"), full_rates()}; }
  static Value minimal() { return {}; }
};

struct IncidentalsForm {
  using Value = pdr::Incidentals;
  static Value full() { return full_calculation().incidentals; }
  static Value minimal() { return {}; }
};

struct PanelEntryForm {
  using Value = pdr::PanelEntry;
  static Value full() { return full_panel(); }
  static Value minimal() { return {}; }
};

// `paint_kind` and `rate` are left out of the minimal item's text.
struct EstimateItemForm {
  using Value = pdr::EstimateItem;
  static Value full() { return full_item(); }
  static Value minimal() { return {}; }
};

// `rates` is left out of the minimal calculation's text.
struct CalculationDataForm {
  using Value = pdr::CalculationData;
  static Value full() { return full_calculation(); }
  static Value minimal() { return {}; }
};

struct JobCalculationForm {
  using Value = pdr::JobCalculation;
  static Value full() {
    RecordMeta meta{7, Timestamp::from_millis(1767225600123), Timestamp::from_millis(1772366400999), new_id(),
                    new_id(), Timestamp::from_millis(1772366401000)};
    return {new_id(), new_id(), new_id(), full_calculation(), meta};
  }
  static Value minimal() { return {new_id(), new_id(), new_id(), {}, new_record_meta(Timestamp::from_millis(0), new_id())}; }
};

struct WorkCatalogForm {
  using Value = pdr::WorkCatalog;
  static Value full() {
    return {{{"Dach", pdr::ItemSection::parts, store::Panel::dach,
              {{"st-t-da-01", "T-DA01", "Clips Dachhimmel", 0}, {"st-t-da-02", std::nullopt, "Dachhimmel \"hinten\"", 4500}}},
             {"Allgemein", pdr::ItemSection::extras, std::nullopt, {}}}};
  }
  static Value minimal() { return {}; }
};

struct ReminderDataForm {
  using Value = payments::ReminderData;
  static Value full() {
    return {payments::ReminderLevel::second, Date{2026, 3, 11}, Date{2026, 3, 25}, "RE-2026-0007", Date{2026, 1, 5},
            Date{2026, 1, 19}, "Blech & Söhne GmbH", 119000, 19000, 100000, 500, 1500, 102000,
            "Sehr geehrte Damen und Herren,\n\tbitte zahlen Sie."};
  }
  static Value minimal() {
    Value data = full();
    data.invoice_due_date.reset();
    return data;
  }
};

struct ReminderRequestForm {
  using Value = payments::ReminderRequest;
  static Value full() {
    return {new_id(), payments::ReminderLevel::first, Date{2026, 3, 11}, Date{2026, 3, 18}, 500, "Hallo {{kunde}}"};
  }
  // Every member is required.
  static Value minimal() { return full(); }
};

template <class T>
std::string direct_text(const T& value) {
  if constexpr (store::FieldRecord<T>) {
    return store::record_text(value);
  } else {
    std::string text;
    append_json(text, value);
    return text;
  }
}

template <class T>
std::string written(const JsonResult<T>& value) {
  return value ? direct_text(*value) : "<error: " + value.error().text() + ">";
}

template <class Form>
class ValueFieldsTest : public ::testing::Test {};

using Forms = ::testing::Types<RatesForm, SettingsForm, IncidentalsForm, PanelEntryForm, EstimateItemForm,
                               CalculationDataForm, JobCalculationForm, WorkCatalogForm, ReminderDataForm, ReminderRequestForm>;
TYPED_TEST_SUITE(ValueFieldsTest, Forms);

TYPED_TEST(ValueFieldsTest, AValueTravelsThroughItsFormsUnchanged) {
  using V = typename TypeParam::Value;
  for (const V& value : {TypeParam::full(), TypeParam::minimal()}) {
    const std::string text = direct_text(value);
    EXPECT_EQ(text, to_compact_text(OrderedJson(value)));
    EXPECT_EQ(written(from_json_text<V>(text)), text);
    EXPECT_EQ(written(from_json_value<V>(Json(OrderedJson(value)))), text);
    if constexpr (store::FieldValue<V>) {
      Json members = Json::array();
      for (const auto& member : OrderedJson(value)) members.push_back(Json(member));
      EXPECT_EQ(written(from_json_value<V>(members)), text);
    }
  }
}

}  // namespace
}  // namespace korvanta::core
