/*
 * Checks the documents built from one job record: repair order, acceptance certificate, handover
 * protocol, photo report and cost estimate, with the letterhead they carry. Typically a test makes
 * a fresh Records, adjusts it for the case, passes context() to a builder and compares the built
 * data with JSON written out in the case table. That JSON may name just the members the case is
 * about. Repair order, photo report and cost estimate can fail, so their result is tested before
 * it is read, while the two certificates return the document directly. Pictures travel beside the
 * data as assets, and the data refers to them by path.
 */
#include "documents/case_builders.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <limits>

#include "base/json.hpp"
#include "documents/tests/document_json.hpp"

namespace korvanta::documents {
namespace {

using testing::expect_members;

// One workshop, one business customer and her Golf; each case changes what it needs.
struct Records {
  store::InvoicingConfig config;
  store::Customer customer;
  store::Job job;
  store::Vehicle vehicle;
  // False makes context() pass a null vehicle pointer, although the vehicle record itself stays
  // filled.
  bool with_vehicle = true;
  // Empty unless a case sets it, and context() then passes a null pointer, so no logo asset is
  // expected.
  std::optional<LogoImage> logo;

  // The customer is an individual without street or city, so the recipient block is the name
  // alone; the home country "DE" adds no line of its own.
  Records() {
    config.issuer.name = "Dellenwerk";
    config.issuer.street = "Hauptstraße 1";
    config.issuer.postal_code = "12345";
    config.issuer.city = "Berlin";
    // One code has no note and the other has one. The estimate prints a code's note as a small
    // text after the totals, so the choice of code alone decides whether that section appears.
    config.tax_codes = {{"S19", "USt 19 %", *Decimal::parse("19.00"), store::TaxTreatment::taxable, std::nullopt},
                        {"R0", "USt 0 %", *Decimal::parse("0"), store::TaxTreatment::reverse_charge,
                         "Steuerschuldnerschaft des Leistungsempfängers."}};
    customer.data.kind = store::CustomerKind::individual;
    customer.data.first_name = "Anna";
    customer.data.last_name = "Muster";
    customer.data.country_code = "DE";
    job.job_number = "A-2025-0007";
    vehicle.data.make = "Volkswagen";
    vehicle.data.model = "Golf";
    vehicle.data.registration_number = "B-DW 1";
  }
  // The vehicle and logo are handed over as pointers into this object, so the Records must outlive
  // the context and must not be changed or moved while a builder uses it. The date is fixed to
  // keep the printed "05.03.2025" stable.
  CaseDocumentContext context() const {
    return {config, customer, job, with_vehicle ? &vehicle : nullptr, logo ? &*logo : nullptr, Date{2025, 3, 5}};
  }
};

using Change = std::function<void(Records&)>;

// One line with quantity 2 and the price in cents: 61728 gives 2 × 617,28 € = 1.234,56 € net. A
// price of 0 still leaves one line, so the calculation is not empty, and the largest Money value
// overflows as soon as it is doubled. The version is printed in the documents, as in "Kalkulation
// Version 3".
store::JobCalculation calculation(Money unit_price, std::uint64_t version) {
  store::JobCalculation c;
  store::EstimateItem item;
  item.description = "Ausbeulen Dach";
  item.quantity = *Decimal::parse("2");
  item.unit_price = unit_price;
  c.data.items.push_back(item);
  c.meta.version = version;
  return c;
}

// Fills the six case details that can become fact rows, so a document that leaves some of them out
// shows it by their absence. The deductible is in cents: 15000 prints as "150,00 €".
void insured(Records& r) {
  auto& d = r.job.data.case_details;
  d.damage_type = "Hagel";
  d.insurance_company = "HUK";
  d.insurance_policy_number = "P-1";
  d.claim_number = "S-9";
  d.deductible = 15000;
  d.custom_reference = "R-7";
}

// The vehicle facts and the signatures stay even for a bare job, the facts with an empty row list
// when there is no vehicle. Work description, "Termine und Kosten" and terms appear only when they
// have something to show. A calculation counts by being there, not by its amount: a price of 0
// still prints "0,00 € (Kalkulation Version 2)".
TEST(RepairOrder, SectionsFollowWhatTheJobHolds) {
  struct Case {
    const char* name;
    Change change;
    // Absent means that a null pointer goes to the builder, which then prints no cost row.
    std::optional<store::JobCalculation> calculation;
    std::optional<std::string> terms;
    const char* json;
  } cases[] = {
      {"a bare job", [](Records&) {}, std::nullopt, std::nullopt,
       R"j({"title":"Reparaturauftrag","sender_line":"Dellenwerk · Hauptstraße 1 · 12345 Berlin",
           "recipient":["Anna Muster"],
           "info":[{"label":"Datum","value":"05.03.2025"},{"label":"Auftrag","value":"A-2025-0007"},
                   {"label":"Kennzeichen","value":"B-DW 1"}],
           "intro":null,
           "sections":[{"type":"facts","title":"Fahrzeug und Schaden","rows":[
                          {"label":"Fahrzeug","value":"Volkswagen Golf"},{"label":"Kennzeichen","value":"B-DW 1"}]},
                       {"type":"signatures","labels":["Ort, Datum","Unterschrift Auftraggeber"]}]})j"},
      {"only a calculation", [](Records& r) { r.with_vehicle = false; }, calculation(0, 2), std::nullopt,
       R"j({"info":[{"label":"Datum","value":"05.03.2025"},{"label":"Auftrag","value":"A-2025-0007"}],
           "sections":[{"type":"facts","title":"Fahrzeug und Schaden","rows":[]},
                       {"type":"facts","title":"Termine und Kosten","rows":[
                          {"label":"Kalkulierte Kosten netto","value":"0,00 € (Kalkulation Version 2)"}]},
                       {"type":"signatures","labels":["Ort, Datum","Unterschrift Auftraggeber"]}]})j"},
      {"everything",
       [](Records& r) {
         insured(r);
         r.job.data.damage_description = "Hagelschaden Dach";
         // The repair order prints this date as "Voraussichtliche Fertigstellung", an expected
         // completion, whereas the acceptance certificate prints the same field as
         // "Reparaturende".
         r.job.data.case_details.repair_end = Date{2025, 3, 9};
         r.job.data.case_details.repair_location = "Halle 2";
       },
       calculation(61728, 3), "Zahlbar bei Abholung.\nGerichtsstand Berlin.",
       R"j({"sections":[{"type":"facts","title":"Fahrzeug und Schaden","rows":[
                          {"label":"Fahrzeug","value":"Volkswagen Golf"},{"label":"Kennzeichen","value":"B-DW 1"},
                          {"label":"Schadensart","value":"Hagel"},{"label":"Versicherung","value":"HUK"},
                          {"label":"Versicherungsnummer","value":"P-1"},{"label":"Schadennummer","value":"S-9"},
                          {"label":"Selbstbeteiligung","value":"150,00 €"},{"label":"Referenz","value":"R-7"}]},
                       {"type":"text","title":"Auszuführende Arbeiten / Schaden","body":"Hagelschaden Dach","small":false},
                       {"type":"facts","title":"Termine und Kosten","rows":[
                          {"label":"Voraussichtliche Fertigstellung","value":"09.03.2025"},
                          {"label":"Reparaturort","value":"Halle 2"},
                          {"label":"Kalkulierte Kosten netto","value":"1.234,56 € (Kalkulation Version 3)"}]},
                       {"type":"text","title":"Auftragsbedingungen","body":"Zahlbar bei Abholung.\nGerichtsstand Berlin.","small":true},
                       {"type":"signatures","labels":["Ort, Datum","Unterschrift Auftraggeber"]}]})j"},
  };
  for (const auto& c : cases) {
    // A new record for each case, so that what one change sets cannot leak into the next.
    Records records;
    c.change(records);
    // The pointer refers to the table entry, which outlives the call.
    auto built = build_repair_order(records.context(), c.calculation ? &*c.calculation : nullptr, c.terms);
    // The lines below read through the result, so a failure has to stop here. ASSERT leaves the
    // whole test function, which also skips the remaining cases and the overflow check at the end.
    ASSERT_TRUE(built) << c.name << ": " << built.error().message();
    expect_members(built->data, c.json, c.name);
    // No case sets a logo, and the repair order brings no pictures of its own.
    EXPECT_TRUE(built->assets.empty());
  }

  Records records;
  // Twice the largest Money value cannot be held, and the builder must report this as an error
  // instead of printing a wrapped amount. A named variable is needed because the builder takes the
  // calculation by pointer.
  auto overflowing = calculation(std::numeric_limits<Money>::max(), 1);
  auto failed = build_repair_order(records.context(), &overflowing, std::nullopt);
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error(), CoreError::rule("amount_out_of_range"));
}

// Both certificates have a fixed run of write-in fields and signatures; only the facts and the
// info lines follow the job. Insurer, policy number, claim number and deductible are not among the
// expected facts, while damage type and reference are.
TEST(Certificates, CarryTheFactsWithoutInsuranceAndTheirFixedForms) {
  struct Case {
    const char* name;
    // Lets one table hold both builders. They return the document itself and not a result, so
    // there is no success check before the data is read.
    std::function<BuiltDocument(const CaseDocumentContext&)> build;
    Change change;
    const char* json;
  } cases[] = {
      {"acceptance with a repair end", build_acceptance_document,
       [](Records& r) {
         // Sets the insurance details on purpose: of the six values, only damage type and
         // reference may show up in the expected rows.
         insured(r);
         r.job.data.case_details.repair_end = Date{2025, 3, 9};
       },
       R"j({"title":"Abnahmebestätigung","sender_line":"Dellenwerk · Hauptstraße 1 · 12345 Berlin",
           "sections":[{"type":"facts","title":"Fahrzeug","rows":[
                          {"label":"Fahrzeug","value":"Volkswagen Golf"},{"label":"Kennzeichen","value":"B-DW 1"},
                          {"label":"Schadensart","value":"Hagel"},{"label":"Referenz","value":"R-7"},
                          {"label":"Reparaturende","value":"09.03.2025"}]},
                       {"type":"write_in","label":"Kilometerstand bei Abholung","lines":1},
                       {"type":"write_in","label":"Anmerkungen / festgestellte Mängel","lines":4},
                       {"type":"signatures","labels":["Ort, Datum","Unterschrift Auftraggeber","Unterschrift Werkstatt"]}]})j"},
      {"handover without a vehicle", build_handover_protocol,
       [](Records& r) {
         // Without a vehicle the registration number disappears from the info lines as well as
         // from the facts, and the facts section remains with no rows.
         r.with_vehicle = false;
         // Set although no row is expected for it: the handover protocol, unlike the acceptance
         // certificate, does not print the repair end.
         r.job.data.case_details.repair_end = Date{2025, 3, 9};
       },
       R"j({"title":"Übergabeprotokoll",
           "info":[{"label":"Datum","value":"05.03.2025"},{"label":"Auftrag","value":"A-2025-0007"}],
           "sections":[{"type":"facts","title":"Fahrzeug","rows":[]},
                       {"type":"write_in","label":"Datum und Uhrzeit der Übergabe","lines":1},
                       {"type":"write_in","label":"Kilometerstand","lines":1},
                       {"type":"checklist","title":"Übergeben","items":["Fahrzeugschlüssel (Anzahl: ____)",
                          "Zulassungsbescheinigung Teil I","Serviceheft","Warndreieck / Verbandkasten"]},
                       {"type":"write_in","label":"Vorschäden / Bemerkungen","lines":3},
                       {"type":"signatures","labels":["Ort, Datum","Unterschrift Kunde","Unterschrift Werkstatt"]}]})j"},
  };
  for (const auto& c : cases) {
    Records records;
    c.change(records);
    expect_members(c.build(records.context()).data, c.json, c.name);
  }
}

// No panel means unplaced, which the report groups under "Allgemein". No caption makes the report
// print the file name in its place.
ReportPhoto photo(std::optional<store::Panel> panel, std::optional<std::string> caption, std::string name) {
  return {panel, std::move(caption), std::move(name), "jpeg of " + name};
}

// Groups follow the order of the panels, not of the list. With heckklappe, stossfaenger_vorne,
// heckklappe given, the front bumper comes first with photo-1, then the tailgate with photo-0 and
// photo-2, which keep their order within the group. The number in a path is the photo's position
// in the input, so sorting into groups does not renumber it.
TEST(PhotoReport, GroupsPhotosByPanelInPanelOrderWithTheUnplacedLast) {
  using store::Panel;
  struct Case {
    const char* name;
    std::vector<ReportPhoto> photos;
    const char* json;
    // In the order in which the sections show the photos, which can differ from the order of the
    // input.
    std::vector<std::string> asset_paths;  // after the logo
  } cases[] = {
      {"three panels out of order, one without",
       {photo(Panel::motorhaube, "Delle links", "a.jpg"), photo(std::nullopt, std::nullopt, "IMG_0002.jpg"),
        photo(Panel::dach, std::nullopt, "c.jpg")},
       R"j({"title":"Fotobericht","sender_line":null,"recipient":["Anna Muster"],
           "info":[{"label":"Datum","value":"05.03.2025"},{"label":"Auftrag","value":"A-2025-0007"},
                   {"label":"Kennzeichen","value":"B-DW 1"},{"label":"Fotos","value":"3"}],
           "intro":null,
           "sections":[{"type":"facts","title":"Fahrzeug und Schaden","rows":[
                          {"label":"Fahrzeug","value":"Volkswagen Golf"},{"label":"Kennzeichen","value":"B-DW 1"},
                          {"label":"Schadensart","value":"Hagel"},{"label":"Versicherung","value":"HUK"},
                          {"label":"Versicherungsnummer","value":"P-1"},{"label":"Schadennummer","value":"S-9"},
                          {"label":"Selbstbeteiligung","value":"150,00 €"},{"label":"Referenz","value":"R-7"}]},
                       {"type":"photos","title":"Motorhaube","items":[{"image":"/img/photo-0.jpg","caption":"Delle links"}]},
                       {"type":"photos","title":"Dach","items":[{"image":"/img/photo-2.jpg","caption":"c.jpg"}]},
                       {"type":"photos","title":"Allgemein","items":[{"image":"/img/photo-1.jpg","caption":"IMG_0002.jpg"}]}]})j",
       {"/img/photo-0.jpg", "/img/photo-2.jpg", "/img/photo-1.jpg"}},
      {"one panel twice, apart in the list",
       {photo(Panel::heckklappe, "hinten", "a.jpg"), photo(Panel::stossfaenger_vorne, std::nullopt, "b.jpg"),
        photo(Panel::heckklappe, "Kante", "c.jpg")},
       R"j({"sections":[{"type":"facts","title":"Fahrzeug und Schaden","rows":[
                          {"label":"Fahrzeug","value":"Volkswagen Golf"},{"label":"Kennzeichen","value":"B-DW 1"},
                          {"label":"Schadensart","value":"Hagel"},{"label":"Versicherung","value":"HUK"},
                          {"label":"Versicherungsnummer","value":"P-1"},{"label":"Schadennummer","value":"S-9"},
                          {"label":"Selbstbeteiligung","value":"150,00 €"},{"label":"Referenz","value":"R-7"}]},
                       {"type":"photos","title":"Stoßfänger vorne","items":[{"image":"/img/photo-1.jpg","caption":"b.jpg"}]},
                       {"type":"photos","title":"Heckklappe / Kofferraumdeckel","items":[
                          {"image":"/img/photo-0.jpg","caption":"hinten"},{"image":"/img/photo-2.jpg","caption":"Kante"}]}]})j",
       {"/img/photo-1.jpg", "/img/photo-0.jpg", "/img/photo-2.jpg"}},
      {"twelve photos, none placed",
       std::vector<ReportPhoto>(12, photo(std::nullopt, std::nullopt, "x.jpg")),
       R"j({"info":[{"label":"Datum","value":"05.03.2025"},{"label":"Auftrag","value":"A-2025-0007"},
                   {"label":"Kennzeichen","value":"B-DW 1"},{"label":"Fotos","value":"12"}]})j",
       {"/img/photo-0.jpg", "/img/photo-1.jpg", "/img/photo-2.jpg", "/img/photo-3.jpg", "/img/photo-4.jpg",
        "/img/photo-5.jpg", "/img/photo-6.jpg", "/img/photo-7.jpg", "/img/photo-8.jpg", "/img/photo-9.jpg",
        "/img/photo-10.jpg", "/img/photo-11.jpg"}},
  };
  for (const auto& c : cases) {
    Records records;
    insured(records);
    // With a logo set, the asset list must begin with it, ahead of the photos.
    records.logo = LogoImage{"png bytes", store::images::MediaType::png};
    auto built = build_photo_report(records.context(), c.photos);
    ASSERT_TRUE(built) << c.name << ": " << built.error().message();
    expect_members(built->data, c.json, c.name);
    // front() on an empty vector is undefined, so the test must stop here if there are no assets.
    ASSERT_FALSE(built->assets.empty());
    EXPECT_EQ(built->assets.front().path, "/img/logo.png") << c.name;
    std::vector<std::string> paths;
    // Starts at 1 to step over the logo.
    for (std::size_t i = 1; i < built->assets.size(); ++i) {
      paths.push_back(built->assets[i].path);
      // Reads the input position back out of the path. stoul stops at the first character that is
      // no digit, so "/img/photo-10.jpg" gives 10.
      const std::size_t n = std::stoul(paths.back().substr(std::string_view("/img/photo-").size()));
      EXPECT_EQ(built->assets[i].bytes, c.photos[n].image) << c.name << ": " << paths.back();
    }
    EXPECT_EQ(paths, c.asset_paths) << c.name;
  }
  // Every section but the facts is "Allgemein" when nothing is placed.
  Records records;
  // Twelve unplaced photos still form a single group, which together with the facts makes two
  // sections; the number of photos does not split it.
  auto unplaced = build_photo_report(records.context(), cases[2].photos);
  ASSERT_TRUE(unplaced);
  EXPECT_EQ(unplaced->data.sections.size(), 2u);
}

// An empty photo list decides the outcome on its own: a missing issuer name and a missing vehicle
// neither change the error nor hide it.
TEST(PhotoReport, NoPhotosIsRefusedWhateverTheRestHolds) {
  Records records;
  records.config.issuer.name.clear();
  records.with_vehicle = false;
  // A logo is a picture too, but it does not count as a photo.
  records.logo = LogoImage{"png bytes", store::images::MediaType::png};
  auto built = build_photo_report(records.context(), {});
  ASSERT_FALSE(built);
  EXPECT_EQ(built.error(), CoreError::rule("no_photos"));
}

// The estimate's table of the one-item calculation.
const std::string kEstimateTable = R"j({"type":"table","title":"Positionen","columns":[
    {"label":"Pos.","align":"left","width":1},{"label":"Beschreibung","align":"left","width":8},
    {"label":"Menge","align":"right","width":3},{"label":"Einzelpreis","align":"right","width":3},
    {"label":"Netto","align":"right","width":3}],
  "rows":[["1","Ausbeulen Dach","2","617,28 €","1.234,56 €"]]})j";

// Sections come in the order facts, damage description, table, totals, the tax code's note,
// closing note, and the optional ones drop out without a trace. At 19 % the tax on 123456 cents is
// 23456.64, rounded to 234,57 €, for a total of 1.469,13 €. At 0 % the tax row is still printed,
// with "0,00 €".
TEST(CostEstimate, PricesTheCalculationLikeAnInvoiceAndClosesWithItsNotes) {
  struct Case {
    const char* name;
    Change change;
    // One code taxes the whole estimate; the calculation's lines carry none of their own here.
    std::string tax_code;
    // The closing note is printed in normal size as the last section, unlike the tax code's note,
    // which is small.
    std::optional<std::string> note;
    // A string and not a char pointer as in the other tables, because the shared table text is
    // spliced in at run time.
    std::string json;
  } cases[] = {
      {"with description, a tax note and a closing note",
       [](Records& r) { r.job.data.damage_description = "Delle im Dach"; }, "R0", "Gültig vier Wochen.",
       R"j({"title":"Kostenvoranschlag",
           "info":[{"label":"Datum","value":"05.03.2025"},{"label":"Auftrag","value":"A-2025-0007"},
                   {"label":"Kennzeichen","value":"B-DW 1"},{"label":"Kalkulationsstand","value":"Version 3"}],
           "sections":[{"type":"facts","title":"Fahrzeug und Schaden","rows":[
                          {"label":"Fahrzeug","value":"Volkswagen Golf"},{"label":"Kennzeichen","value":"B-DW 1"}]},
                       {"type":"text","title":"Schadenbeschreibung","body":"Delle im Dach","small":false},
                       )j" + kEstimateTable + R"j(,
                       {"type":"totals","rows":[{"label":"Summe netto","value":"1.234,56 €","strong":false},
                          {"label":"USt 0 % auf 1.234,56 €","value":"0,00 €","strong":false},
                          {"label":"Gesamtbetrag","value":"1.234,56 €","strong":true}]},
                       {"type":"text","title":null,"body":"Steuerschuldnerschaft des Leistungsempfängers.","small":true},
                       {"type":"text","title":null,"body":"Gültig vier Wochen.","small":false}]})j"},
      {"a code without note and no closing note", [](Records&) {}, "S19", std::nullopt,
       R"j({"sections":[{"type":"facts","title":"Fahrzeug und Schaden","rows":[
                          {"label":"Fahrzeug","value":"Volkswagen Golf"},{"label":"Kennzeichen","value":"B-DW 1"}]},
                       )j" + kEstimateTable + R"j(,
                       {"type":"totals","rows":[{"label":"Summe netto","value":"1.234,56 €","strong":false},
                          {"label":"USt 19 % auf 1.234,56 €","value":"234,57 €","strong":false},
                          {"label":"Gesamtbetrag","value":"1.469,13 €","strong":true}]}]})j"},
  };
  for (const auto& c : cases) {
    Records records;
    c.change(records);
    // The price and version behind the expected "617,28 €" and "Version 3".
    auto built = build_cost_estimate(records.context(), calculation(61728, 3), c.tax_code, c.note);
    ASSERT_TRUE(built) << c.name << ": " << built.error().message();
    expect_members(built->data, c.json, c.name);
  }
}

// The first case is wrong in two ways, having no lines and an unknown code, and must report the
// empty calculation: that check comes before the tax code is looked up. The overflow case uses the
// known code "S19", so that nothing else can be the reason for its refusal.
TEST(CostEstimate, RefusesAnEmptyCalculationBeforeAnyPriceIsLookedUp) {
  Records records;
  store::JobCalculation empty;
  struct Case {
    const char* name;
    const store::JobCalculation calculation;
    std::string tax_code;
    CoreError error;
  } cases[] = {
      {"no lines, unknown code", empty, "X7", CoreError::rule("calculation_empty")},
      {"unknown code", calculation(61728, 1), "X7", CoreError::validation({{"lines.tax_code", "unknown"}})},
      {"overflow", calculation(std::numeric_limits<Money>::max(), 1), "S19", CoreError::rule("amount_out_of_range")},
  };
  for (const auto& c : cases) {
    // The closing note is given each time to show that it does not turn a refusal into a document.
    auto built = build_cost_estimate(records.context(), c.calculation, c.tax_code, "Notiz");
    ASSERT_FALSE(built) << c.name;
    EXPECT_EQ(built.error(), c.error) << c.name << ": " << built.error().message();
  }
}

// The footer is a list of columns: address, contact, tax numbers, bank, legal text. A column
// without content is left out entirely, so the bare issuer has just the address. The logo's path
// takes its extension from the media type, with "jpg" for jpeg.
TEST(Letterhead, LogoAssetFirstAndFooterColumnsByWhatTheIssuerHas) {
  struct Case {
    const char* name;
    Change change;
    const char* json;
    std::vector<std::string> asset_paths;
  } cases[] = {
      {"the bare issuer", [](Records&) {},
       R"j({"letterhead":{"name":"Dellenwerk","address_lines":["Hauptstraße 1","12345 Berlin"],"logo":null,
                         "footer":[["Dellenwerk","Hauptstraße 1","12345 Berlin"]]}})j",
       {}},
      {"everything, a webp logo",
       [](Records& r) {
         auto& i = r.config.issuer;
         i.phone = "030 1";
         i.phone2 = "0170 2";
         i.email = "info@dellenwerk.de";
         i.website = "dellenwerk.de";
         i.tax_number = "12/345";
         i.vat_id = "DE123";
         // Holder, IBAN, BIC and bank name, printed one below the other in this order; the last
         // two are optional.
         i.bank = store::BankAccount{"Dellenwerk GmbH", "DE02 1203", "BYLADEM1001", "DKB"};
         // Mixes line endings to pin down the splitting: carriage returns are dropped, the blank
         // line in the middle is kept, and the final newline adds no further line, which leaves
         // three lines.
         i.legal_footer = "Geschäftsführer: A. Muster\r\n\r\nAmtsgericht Berlin\n";
         // The bytes are plain text and no real image, so the extension can only come from the
         // stated type.
         r.logo = LogoImage{"webp bytes", store::images::MediaType::webp};
       },
       R"j({"letterhead":{"name":"Dellenwerk","address_lines":["Hauptstraße 1","12345 Berlin"],"logo":"/img/logo.webp",
                         "footer":[["Dellenwerk","Hauptstraße 1","12345 Berlin"],
                                   ["Tel. 030 1","Tel. 0170 2","info@dellenwerk.de","dellenwerk.de"],
                                   ["Steuernummer 12/345","USt-IdNr. DE123"],
                                   ["Dellenwerk GmbH","IBAN DE02 1203","BIC BYLADEM1001","DKB"],
                                   ["Geschäftsführer: A. Muster","","Amtsgericht Berlin"]]}})j",
       {"/img/logo.webp"}},
      {"only a second phone, a bank without BIC and name, a JPEG logo",
       [](Records& r) {
         // A second phone without a first one still opens the contact column and leaves no gap
         // above it.
         r.config.issuer.phone2 = "0170 2";
         r.config.issuer.bank = store::BankAccount{"Dellenwerk GmbH", "DE02 1203", std::nullopt, std::nullopt};
         r.logo = LogoImage{"jpeg bytes", store::images::MediaType::jpeg};
       },
       R"j({"letterhead":{"name":"Dellenwerk","address_lines":["Hauptstraße 1","12345 Berlin"],"logo":"/img/logo.jpg",
                         "footer":[["Dellenwerk","Hauptstraße 1","12345 Berlin"],["Tel. 0170 2"],
                                   ["Dellenwerk GmbH","IBAN DE02 1203"]]}})j",
       {"/img/logo.jpg"}},
  };
  for (const auto& c : cases) {
    Records records;
    c.change(records);
    // Any document with a letterhead would do; this one needs no further input and brings no
    // pictures, so the logo is the only asset to expect.
    BuiltDocument built = build_handover_protocol(records.context());
    expect_members(built.data, c.json, c.name);
    std::vector<std::string> paths;
    for (const auto& asset : built.assets) paths.push_back(asset.path);
    EXPECT_EQ(paths, c.asset_paths) << c.name;
    // Without a logo the asset list is expected to be empty, and there is no first asset to read.
    if (records.logo) {
      EXPECT_EQ(built.assets.front().bytes, records.logo->bytes);
    }
  }
}

}  // namespace
}  // namespace korvanta::documents
