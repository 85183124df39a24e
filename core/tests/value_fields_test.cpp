// The domain's JSON forms with a field list, each pinned once through a fully filled value and one
// with every optional member absent: the text reads back as the value, so do its sorted value and
// (for a form without a table) the array of its members in list order, and the text written
// straight from the fields is the bytes of the value's own text (the stored columns are written
// the first way, the answers often the second).
#include <gtest/gtest.h>

#include <string>

#include "base/decimal.hpp"
#include "core/document_settings.hpp"
#include "core/invoice/line_templates.hpp"
#include "core/invoice/snapshot.hpp"
#include "core/payments/payment_service.hpp"
#include "store/records/invoice_draft.hpp"
#include "core/payments/payment_reminder.hpp"
#include "core/payments/reminder_settings.hpp"
#include "core/pdr/job_calculation.hpp"
#include "core/pdr/work_catalog.hpp"
#include "store/records/invoice_draft.hpp"
#include "store/records/invoicing_config.hpp"
#include "store/records/panel_pricing_json.hpp"
#include "store/records/record_json.hpp"

namespace korvanta::core {
namespace {

// Checks that a domain value survives its JSON forms. Each form struct names a value type and
// supplies a full and a minimal value; the typed test at the end runs the same steps over every
// form in its list. A value is written to text, read back from the text, from a key-sorted JSON
// value and, where the type allows it, from an array of its members, and each time written again
// and compared with the first text. The helpers before the forms build nested values that several
// of them share.
Decimal decimal(std::string_view text) { return Decimal::parse(text).value(); }

store::Rates full_rates() { return {9500, 8000, 7500, decimal("12.5"), 7000, 6000, 4500}; }

// The fourth member is the largest 32-bit unsigned number, which a signed 32-bit reading would not
// hold. The note has quotes and an umlaut, so escaping and UTF-8 are covered too.
store::PanelEntry full_panel() {
  return {store::Panel::tuer_vl, true, true, 4294967295u, store::PanelPricing::labour(decimal("2.50")),
          "Delle \"innen\" über der Leiste"};
}

store::EstimateItem full_item() {
  return {store::ItemSection::paint, "L1",  "Lackierung Tür", store::Panel::tuer_hr, decimal("1.50"), -5,
          "k1",                    store::PaintKind::spot_repair, store::RateKind::paint};
}

// The two panels cover both kinds of pricing, by labour and by price, and the second has no value
// for its optional fourth member. Of the two items, one is fully filled and one has nearly
// everything at its default, so filled and absent members also meet inside lists.
store::CalculationData full_calculation() {
  store::CalculationData data{store::LabourUnit::aw12, 9000, decimal("2.50"), decimal("10"), decimal("5"), true};
  data.panels = {full_panel(), {store::Panel::dach, false, false, std::nullopt, store::PanelPricing::price(100), {}}};
  data.items = {full_item(), {.section = store::ItemSection::parts, .description = "Clip"}};
  data.incidentals = {true, decimal("0.75"), 1200, 300, decimal("1.5"), true};
  data.rates = full_rates();
  return data;
}

// A form has the shape the typed test relies on: a Value type and static full() and minimal(). An
// empty initialiser gives the minimal value its defaults, with the optional members absent.
struct RatesForm {
  using Value = store::Rates;
  static Value full() { return full_rates(); }
  static Value minimal() { return {}; }
};

struct SettingsForm {
  using Value = store::PdrSettings;
  static Value full() { return {9000, store::LabourUnit::aw10, decimal("25"), decimal("10"), decimal("3.5"), full_rates()}; }
  static Value minimal() { return {}; }
};

// Takes its value out of the full calculation, so a change there changes this form as well.
struct IncidentalsForm {
  using Value = store::Incidentals;
  static Value full() { return full_calculation().incidentals; }
  static Value minimal() { return {}; }
};

struct PanelEntryForm {
  using Value = store::PanelEntry;
  static Value full() { return full_panel(); }
  static Value minimal() { return {}; }
};

// `paint_kind` and `rate` are left out of the minimal item's text.
struct EstimateItemForm {
  using Value = store::EstimateItem;
  static Value full() { return full_item(); }
  static Value minimal() { return {}; }
};

// `rates` is left out of the minimal calculation's text.
struct CalculationDataForm {
  using Value = store::CalculationData;
  static Value full() { return full_calculation(); }
  static Value minimal() { return {}; }
};

// The ids are new on each call, which does no harm because a value is compared only with its own
// text. The full value sets the optional last timestamp of its meta data; the minimal one leaves
// it out and starts at millisecond 0.
struct JobCalculationForm {
  using Value = store::JobCalculation;
  static Value full() {
    RecordMeta meta{7, Timestamp::from_millis(1767225600123), Timestamp::from_millis(1772366400999), new_id(),
                    new_id(), Timestamp::from_millis(1772366401000)};
    return {new_id(), new_id(), new_id(), full_calculation(), meta};
  }
  static Value minimal() { return {new_id(), new_id(), new_id(), {}, new_record_meta(Timestamp::from_millis(0), new_id())}; }
};

struct WorkCatalogForm {
  using Value = store::WorkCatalog;
  // The nested lists mix their cases: one entry has a code and one has none, one group names a
  // panel, and the other has neither panel nor entries.
  static Value full() {
    return {{{"Dach", store::ItemSection::parts, store::Panel::dach,
              {{"st-t-da-01", "T-DA01", "Clips Dachhimmel", 0}, {"st-t-da-02", std::nullopt, "Dachhimmel \"hinten\"", 4500}}},
             {"Allgemein", store::ItemSection::extras, std::nullopt, {}}}};
  }
  static Value minimal() { return {}; }
};

struct ReminderDataForm {
  using Value = store::ReminderData;
  static Value full() {
    // The amounts agree with each other: 119000 - 19000 = 100000, and with 500 and 1500 added
    // 102000. The text holds a line break and a tab, both of which JSON must escape.
    return {store::ReminderLevel::second, Date{2026, 3, 11}, Date{2026, 3, 25}, "RE-2026-0007", Date{2026, 1, 5},
            Date{2026, 1, 19}, "Blech & Söhne GmbH", 119000, 19000, 100000, 500, 1500, 102000,
            "Sehr geehrte Damen und Herren,\n\tbitte zahlen Sie."};
  }
  static Value minimal() {
    // Starting from the full value keeps all other members filled, so only the missing due date
    // differs between the two texts.
    Value data = full();
    data.invoice_due_date.reset();
    return data;
  }
};

struct ReminderRequestForm {
  using Value = payments::ReminderRequest;
  // The doubled braces are part of the text here, since no format call touches this string.
  static Value full() {
    return {new_id(), store::ReminderLevel::first, Date{2026, 3, 11}, Date{2026, 3, 18}, 500, "Hallo {{kunde}}"};
  }
  // Every member is required.
  static Value minimal() { return full(); }
};

// Shared by the snapshot and the configuration, so a new member of the issuer has to be filled
// here only once.
store::IssuerProfile full_issuer() {
  return {"Blech & Söhne GmbH", "Hafenstraße 3", "28195", "Bremen", "DE", "60/145/12345", "DE123456789",
          "info@blech.de", "+49 421 1", "+49 421 2", "https://blech.de",
          store::BankAccount{"Blech & Söhne", "DE89370400440532013000", "COBADEFFXXX", "Commerzbank"},
          "Geschäftsführer: A. Blech\nAmtsgericht Bremen"};
}

// The issuer's `phone2` and `website` and the snapshot's `closing_text` are left out of the
// minimal value's text, in the middle of their objects.
struct DocumentSnapshotForm {
  using Value = store::DocumentSnapshot;
  static Value full() {
    Value s;
    s.kind = store::DocumentKind::cancellation;
    s.document_number = "ST-2026-0001";
    s.issue_date = {2026, 3, 2};
    s.service_date = {2026, 2, 27};
    s.due_date = Date{2026, 3, 16};
    s.issuer = full_issuer();
    s.recipient = {new_id(), 4, "Anna Blech", "Blech Transporte", "Am Markt 7", "28195", "Bremen", "DE", "DE999"};
    s.job_number = "A-00007";
    s.vehicle = store::VehicleSnapshot{"VW", "Golf", "HB-X 1", "WVWZZZ1KZAW000001"};
    // The figures follow from each other: -1.5 x 10000 = -15000, less 10 percent is -13500, and 19
    // percent of that is -2565. The totals below add up to -16065.
    s.lines = {{1, "Ausbeulen \"Tür\"", decimal("-1.5"), "Std.", 10000, decimal("10.00"), -13500, "S19",
                decimal("19.00")}};
    s.tax_groups = {{"S19", "19 %", store::TaxTreatment::reverse_charge, decimal("19.00"), -13500, -2565}};
    s.totals = {-13500, -2565, -16065};
    s.tax_notes = {"Steuerschuldnerschaft des Leistungsempfängers"};
    s.customer_notes = "bar";
    // Present but empty, which is not the same as absent: the key must appear in the text with an
    // empty string and come back that way.
    s.closing_text = "";
    s.corrects = store::CorrectedDocument{new_id(), "RE-2026-0001", {2026, 2, 28}};
    s.cancellation_reason = "Irrtum";
    // The largest 64-bit unsigned number; a detour through a signed integer or a double would
    // change it and break the comparison.
    s.config_version = 18446744073709551615u;
    return s;
  }
  static Value minimal() {
    Value s;
    s.document_number = "RE-2026-0001";
    s.issuer.name = "Blech";
    // The bank account is present while its last two members are absent, so missing values are
    // also tested one level down.
    s.issuer.bank = store::BankAccount{"Blech", "DE89370400440532013000", std::nullopt, std::nullopt};
    s.config_version = 1;
    return s;
  }
};

struct InvoicingConfigForm {
  using Value = store::InvoicingConfig;
  static Value full() {
    // The two tax entries cover the optional note both absent and present. The numbers 255 and
    // 65535 are the largest that 8 and 16 unsigned bits can hold.
    return {full_issuer(),
            {{"S19", "19 %", decimal("19.00"), store::TaxTreatment::taxable, std::nullopt},
             {"RC", "§ 13b", decimal("0"), store::TaxTreatment::reverse_charge, "Steuerschuldnerschaft"}},
            store::TaxRounding::per_line,
            {"invoice", "RE-", 4, true},
            {"cancellation", "ST-", 255, false},
            65535,
            "Vielen Dank für Ihren Auftrag."};
  }
  static Value minimal() { return {}; }
};

struct DraftLineForm {
  using Value = store::DraftLine;
  static Value full() { return {"Ausbeulen Dach", decimal("2.50"), "Std.", 9500, decimal("12.5"), "S19"}; }
  static Value minimal() { return {}; }
};

struct LineTemplatesForm {
  using Value = store::LineTemplates;
  // The second template has a price of 0 and neither unit nor tax code, so a zero has to stay
  // distinct from an absent value.
  static Value full() { return {{{"k1", "Anfahrt", "km", 80, "S19"}, {"k2", "Pauschale", std::nullopt, 0, std::nullopt}}}; }
  static Value minimal() { return {}; }
};

struct ReminderSettingsForm {
  using Value = store::ReminderSettings;
  static Value full() { return {{"Zahlungserinnerung {{kunde}}", 0, 7}, {"1. Mahnung", 500, 10}, {"2. Mahnung", 1500, 90}}; }
  static Value minimal() { return {}; }
};

struct DocumentSettingsForm {
  using Value = store::DocumentSettings;
  static Value full() {
    return {store::ImageRef{std::string(64, 'a'), store::images::MediaType::webp}, "AGB\n§ 1", "Unverbindlich"};
  }
  static Value minimal() { return {}; }
};

struct PaymentInputForm {
  using Value = payments::PaymentInput;
  // The blanks around the last text must survive, because reading and writing a value may not trim
  // it.
  static Value full() { return {new_id(), 119000, store::PaymentMethod::bank_transfer, {2026, 3, 1}, "RE-1", " bar "}; }
  static Value minimal() { return {}; }
};

// Picks the writer by type at compile time: record_text for a type that satisfies FieldRecord,
// json_text otherwise. The branch not taken is discarded, so a type needs to support only its own
// writer.
template <class T>
std::string direct_text(const T& value) {
  if constexpr (store::FieldRecord<T>) {
    return store::record_text(value);
  } else {
    return json_text(value);
  }
}

// A failed reading turns into a text beginning with "<error: ", which is no JSON and so equals no
// expected text. The failed comparison then prints the reason instead of stopping at an empty
// result.
template <class T>
std::string written(const JsonResult<T>& value) {
  return value ? direct_text(*value) : "<error: " + value.error().text() + ">";
}

template <class Form>
class ValueFieldsTest : public ::testing::Test {};

using Forms = ::testing::Types<RatesForm, SettingsForm, IncidentalsForm, PanelEntryForm, EstimateItemForm,
                               CalculationDataForm, JobCalculationForm, WorkCatalogForm, ReminderDataForm, ReminderRequestForm,
                               DocumentSnapshotForm, InvoicingConfigForm, DraftLineForm, LineTemplatesForm,
                               ReminderSettingsForm, DocumentSettingsForm, PaymentInputForm>;
// A form is tested only if it stands in this list; a new struct above has no effect until it is
// added.
TYPED_TEST_SUITE(ValueFieldsTest, Forms);

TYPED_TEST(ValueFieldsTest, AValueTravelsThroughItsFormsUnchanged) {
  using V = typename TypeParam::Value;
  // Both values are built once, before the loop, so the ids made by new_id stay the same through
  // all comparisons of a round.
  for (const V& value : {TypeParam::full(), TypeParam::minimal()}) {
    const std::string text = direct_text(value);
    // The text written straight from the fields must match the one that goes through the ordered
    // JSON value, byte for byte, including the order of the keys.
    EXPECT_EQ(text, to_compact_text(OrderedJson(value)));
    EXPECT_EQ(written(from_json_text<V>(text)), text);
    // Json sorts its keys, so this reading has to find members by name. Writing the result again
    // must restore the original order.
    EXPECT_EQ(written(from_json_value<V>(Json(OrderedJson(value)))), text);
    // Only types that satisfy FieldValue can be read from an array; for the others this block is
    // not compiled.
    if constexpr (store::FieldValue<V>) {
      Json members = Json::array();
      // Every member at its place, one left out of the text as null.
      store::for_each_field<V>(
          [&](const auto& field) { members.push_back(Json(OrderedJson(store::field_of(value, field)))); });
      // In the array the place alone tells which member is meant, so each field must be read at
      // the position it has in the field list.
      EXPECT_EQ(written(from_json_value<V>(members)), text);
    }
  }
}

}  // namespace
}  // namespace korvanta::core
