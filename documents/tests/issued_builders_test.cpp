/*
 * Builds invoice and reminder documents from hand-made snapshots and compares them with the JSON
 * they should give. Each case starts from a fresh plain snapshot, changes it through its function,
 * runs the builder and hands the result to expect_members, which looks only at the members the
 * case names. A case can therefore leave out what it shares with the plain one. Amounts are
 * integers in cents, and the expected texts show them as German-formatted euros.
 */
#include "documents/issued_builders.hpp"

#include <gtest/gtest.h>

#include <functional>

#include "documents/tests/document_json.hpp"

namespace korvanta::documents {
namespace {

using testing::expect_members;
namespace invoice = core::invoice;

// The net is passed in, not worked out, so a caller has to keep it in step with the unit price of
// 100,00 €: a quantity of 1.50 gives 15000, and with 12.50 % off 13125. The numbers given as text
// must parse, because the results are dereferenced without a check.
store::CalculatedLine priced_line(const char* quantity, const char* discount, Money net) {
  store::CalculatedLine line;
  line.position = 1;
  line.description = "Ausbeulen Dach";
  line.quantity = *Decimal::parse(quantity);
  line.unit = "Std.";
  line.unit_price = 10000;
  line.discount_percent = *Decimal::parse(discount);
  line.net = net;
  line.tax_code = "S19";
  line.tax_rate_percent = *Decimal::parse("19.00");
  return line;
}

// The plain invoice the cases start from: one line, one tax group and no optional part. Its
// figures agree with each other: 19 % of 15000 is 2850, together 17850. It is built anew on each
// call, so a change made by one case does not reach the next.
store::DocumentSnapshot snapshot() {
  store::DocumentSnapshot s;
  s.document_number = "RE-2025-0042";
  s.issue_date = {2025, 3, 5};
  s.service_date = {2025, 3, 4};
  s.issuer.name = "Dellenwerk";
  s.issuer.street = "Hauptstraße 1";
  s.issuer.postal_code = "12345";
  s.issuer.city = "Berlin";
  s.recipient.name = "Anna Muster";
  s.recipient.street = "Weg 2";
  s.recipient.postal_code = "10115";
  s.recipient.city = "Berlin";
  s.recipient.country_code = "DE";
  s.lines = {priced_line("1.50", "0", 15000)};
  s.tax_groups = {{"S19", "USt 19 %", store::TaxTreatment::taxable, *Decimal::parse("19.00"), 15000, 2850}};
  s.totals = {15000, 2850, 17850};
  return s;
}

using Change = std::function<void(store::DocumentSnapshot&)>;

// The start of the item table with its six columns, and the totals of the plain snapshot.
const std::string kInvoiceTable = R"j({"type":"table","title":null,"columns":[
    {"label":"Pos.","align":"left","width":1},{"label":"Beschreibung","align":"left","width":8},
    {"label":"Menge","align":"right","width":3},{"label":"Einzelpreis","align":"right","width":3},
    {"label":"USt","align":"right","width":2},{"label":"Netto","align":"right","width":3}],)j";
// Also expected where a case changes the line but not the totals, since these rows come from the
// snapshot's tax groups and totals and are not added up from the lines.
const std::string kPlainTotals = R"j({"type":"totals","rows":[{"label":"Summe netto","value":"150,00 €","strong":false},
    {"label":"USt 19 % auf 150,00 €","value":"28,50 €","strong":false},
    {"label":"Gesamtbetrag","value":"178,50 €","strong":true}]})j";

TEST(InvoiceDocument, ReadsEverythingFromTheSnapshot) {
  struct Case {
    const char* name;
    // Edits the plain snapshot in place before the builder sees it; an empty function leaves it
    // plain.
    Change change;
    std::string json;
  } cases[] = {
      {"a plain invoice", [](auto&) {},
       R"j({"title":"Rechnung RE-2025-0042","sender_line":"Dellenwerk · Hauptstraße 1 · 12345 Berlin",
           "recipient":["Anna Muster","Weg 2","10115 Berlin"],
           "info":[{"label":"Rechnungsnr.","value":"RE-2025-0042"},{"label":"Datum","value":"05.03.2025"},
                   {"label":"Leistungsdatum","value":"04.03.2025"}],
           "intro":null,
           "sections":[)j" + kInvoiceTable + R"j(
                        "rows":[["1","Ausbeulen Dach","1,5 Std.","100,00 €","19 %","150,00 €"]]},
                       )j" + kPlainTotals + R"j(]})j"},
      {"with every optional part",
       [](auto& s) {
         s.job_number = "A-7";
         s.recipient.vat_id = "ATU123";
         // The company goes on the first address line and pushes the person's name to the second.
         s.recipient.company_name = "Autohaus Nord";
         // A country other than DE becomes the last address line; the plain snapshot's DE is not
         // printed.
         s.recipient.country_code = "AT";
         s.vehicle = store::VehicleSnapshot{"Volkswagen", "Golf", "B-DW 1", "WVW1"};
         // The discount shows up as a second line inside the description cell. The line's net
         // becomes 131,25 €, while the tax group and the totals stay at 150,00 €, so the expected
         // totals are still the plain ones.
         s.lines = {priced_line("1.50", "12.50", 13125)};
         // Each tax note becomes a small text section of its own, in this order, ahead of the due
         // date, the customer notes and the closing text in normal size.
         s.tax_notes = {"Hinweis eins.", "Hinweis zwei."};
         s.due_date = Date{2025, 3, 19};
         s.customer_notes = "Danke.";
         s.closing_text = "Mit freundlichen Grüßen";
       },
       R"j({"recipient":["Autohaus Nord","Anna Muster","Weg 2","10115 Berlin","AT"],
           "info":[{"label":"Rechnungsnr.","value":"RE-2025-0042"},{"label":"Datum","value":"05.03.2025"},
                   {"label":"Leistungsdatum","value":"04.03.2025"},{"label":"Auftrag","value":"A-7"},
                   {"label":"USt-IdNr. Kunde","value":"ATU123"}],
           "sections":[{"type":"facts","title":null,"rows":[{"label":"Fahrzeug","value":"Volkswagen Golf"},
                          {"label":"Kennzeichen","value":"B-DW 1"},{"label":"FIN","value":"WVW1"}]},
                       )j" + kInvoiceTable + R"j(
                        "rows":[["1","Ausbeulen Dach\nabzgl. 12,5 % Rabatt","1,5 Std.","100,00 €","19 %","131,25 €"]]},
                       )j" + kPlainTotals + R"j(,
                       {"type":"text","title":null,"body":"Hinweis eins.","small":true},
                       {"type":"text","title":null,"body":"Hinweis zwei.","small":true},
                       {"type":"text","title":null,"body":"Fällig am 19.03.2025.","small":false},
                       {"type":"text","title":null,"body":"Danke.","small":false},
                       {"type":"text","title":null,"body":"Mit freundlichen Grüßen","small":false}]})j"},
      {"a recipient whose company is its name, a vehicle with its make only",
       [](auto& s) {
         // A company equal to the recipient's name is printed once, not on two lines.
         s.recipient.company_name = "Anna Muster";
         // The code is compared as it is written: "de" is not taken for "DE" and so appears as an
         // address line.
         s.recipient.country_code = "de";
         // With the make alone, the vehicle row has no trailing blank, and the rows for the plate
         // and the FIN are left out instead of standing empty.
         s.vehicle = store::VehicleSnapshot{"Škoda", std::nullopt, std::nullopt, std::nullopt};
       },
       R"j({"recipient":["Anna Muster","Weg 2","10115 Berlin","de"],
           "sections":[{"type":"facts","title":null,"rows":[{"label":"Fahrzeug","value":"Škoda"}]},
                       )j" + kInvoiceTable + R"j(
                        "rows":[["1","Ausbeulen Dach","1,5 Std.","100,00 €","19 %","150,00 €"]]},
                       )j" + kPlainTotals + R"j(]})j"},
      {"a cancellation with its reason",
       [](auto& s) {
         // The kind changes the title to "Stornorechnung" and the first info label to "Belegnr.",
         // and it brings in the introduction that names the corrected invoice.
         s.kind = store::DocumentKind::cancellation;
         s.document_number = "ST-2025-0003";
         s.corrects = store::CorrectedDocument{{}, "RE-2025-0042", {2025, 3, 5}};
         s.cancellation_reason = "Doppelt erfasst";
         // A cancellation carries negative quantities and amounts but keeps the unit price
         // positive: -2 × 100,00 € is −200,00 €. The expected texts use two different signs, a
         // plain hyphen in the quantity and a true minus sign in the amounts, so they must not be
         // made alike.
         s.lines = {priced_line("-2", "0", -20000)};
         s.tax_groups = {{"S19", "USt 19 %", store::TaxTreatment::taxable, *Decimal::parse("19.00"), -20000, -3800}};
         // The sums stay consistent below zero: -20000 and -3800 make -23800.
         s.totals = {-20000, -3800, -23800};
       },
       R"j({"title":"Stornorechnung ST-2025-0003",
           "info":[{"label":"Belegnr.","value":"ST-2025-0003"},{"label":"Datum","value":"05.03.2025"},
                   {"label":"Leistungsdatum","value":"04.03.2025"}],
           "intro":"Stornierung der Rechnung RE-2025-0042 vom 05.03.2025. Grund: Doppelt erfasst",
           "sections":[)j" + kInvoiceTable + R"j(
                        "rows":[["1","Ausbeulen Dach","-2 Std.","100,00 €","19 %","−200,00 €"]]},
                       {"type":"totals","rows":[{"label":"Summe netto","value":"−200,00 €","strong":false},
                          {"label":"USt 19 % auf −200,00 €","value":"−38,00 €","strong":false},
                          {"label":"Gesamtbetrag","value":"−238,00 €","strong":true}]}]})j"},
      {"a cancellation without reason",
       [](auto& s) {
         // Only the introduction is compared here: without a reason it ends after the date, with
         // no "Grund:" left dangling.
         s.kind = store::DocumentKind::cancellation;
         s.corrects = store::CorrectedDocument{{}, "RE-2025-0042", {2025, 3, 5}};
       },
       R"j({"intro":"Stornierung der Rechnung RE-2025-0042 vom 05.03.2025."})j"},
  };
  for (const auto& c : cases) {
    auto s = snapshot();
    c.change(s);
    auto built = build_invoice_document(s, nullptr);
    expect_members(built.data, c.json, c.name);
    // No logo was passed, so the document must not refer to any attached file.
    EXPECT_TRUE(built.assets.empty());
  }
}

// A first reminder for an invoice of 1.785,00 € with nothing paid and no fees. Its amounts stand
// apart from the totals in snapshot(), which come to 178,50 €, so a letter that took its figures
// from the snapshot instead of the reminder would fail.
store::ReminderData reminder() {
  store::ReminderData r;
  r.level = store::ReminderLevel::reminder;
  r.reminder_date = {2025, 4, 2};
  r.deadline = {2025, 4, 16};
  r.invoice_number = "RE-2025-0042";
  r.invoice_date = {2025, 3, 5};
  r.recipient_name = "Anna Muster";
  r.invoice_gross = 178500;
  r.outstanding = 178500;
  r.total = 178500;
  r.text = "Sicher haben Sie übersehen …";
  return r;
}

TEST(ReminderLetter, AmountsTextAndBankDetails) {
  using Level = store::ReminderLevel;
  struct Case {
    const char* name;
    // Takes both inputs, because the letter draws the sender, address, job number and bank account
    // from the snapshot and the level, dates and amounts from the reminder.
    std::function<void(store::DocumentSnapshot&, store::ReminderData&)> change;
    const char* json;
  } cases[] = {
      {"a first reminder, nothing paid, no fees, no bank", [](auto&, auto&) {},
       R"j({"title":"Zahlungserinnerung","sender_line":"Dellenwerk · Hauptstraße 1 · 12345 Berlin",
           "recipient":["Anna Muster","Weg 2","10115 Berlin"],
           "info":[{"label":"Datum","value":"02.04.2025"},{"label":"Rechnungsnr.","value":"RE-2025-0042"}],
           "intro":null,
           "sections":[{"type":"totals","rows":[
                          {"label":"Rechnung RE-2025-0042 vom 05.03.2025","value":"1.785,00 €","strong":false},
                          {"label":"Zu zahlen bis 16.04.2025","value":"1.785,00 €","strong":true}]},
                       {"type":"text","title":null,"body":"Sicher haben Sie übersehen …","small":false}]})j"},
      {"a second dunning letter, partly paid, an earlier fee, bank without BIC and name",
       [](auto& s, auto& r) {
         s.job_number = "A-7";
         // Missing optional bank fields leave out their rows. The invoice number still follows as
         // the payment reference, although the account does not hold it.
         s.issuer.bank = store::BankAccount{"Dellenwerk GmbH", "DE02 1203", std::nullopt, std::nullopt};
         r.level = Level::second;
         r.paid = 50000;
         // Earlier fees and the new one share a single row: 500 + 0 is shown as 5,00 €. The total
         // set below fits the rows: 178500 − 50000 + 500 = 129000.
         r.previous_fees = 500;
         r.fee = 0;
         r.total = 129000;
       },
       R"j({"title":"2. Mahnung",
           "info":[{"label":"Datum","value":"02.04.2025"},{"label":"Rechnungsnr.","value":"RE-2025-0042"},
                   {"label":"Auftrag","value":"A-7"}],
           "sections":[{"type":"totals","rows":[
                          {"label":"Rechnung RE-2025-0042 vom 05.03.2025","value":"1.785,00 €","strong":false},
                          {"label":"bereits bezahlt","value":"−500,00 €","strong":false},
                          {"label":"Mahngebühren","value":"5,00 €","strong":false},
                          {"label":"Zu zahlen bis 16.04.2025","value":"1.290,00 €","strong":true}]},
                       {"type":"text","title":null,"body":"Sicher haben Sie übersehen …","small":false},
                       {"type":"facts","title":"Bankverbindung","rows":[
                          {"label":"Kontoinhaber","value":"Dellenwerk GmbH"},{"label":"IBAN","value":"DE02 1203"},
                          {"label":"Verwendungszweck","value":"RE-2025-0042"}]}]})j"},
      {"a first dunning letter with a full bank account",
       [](auto& s, auto& r) {
         s.issuer.bank = store::BankAccount{"Dellenwerk GmbH", "DE02 1203", "BYLADEM1001", "DKB"};
         r.level = Level::first;
         // A new fee alone also brings up the fee row: 178500 + 250 = 178750. The row for payments
         // stays away, since nothing was paid.
         r.fee = 250;
         r.total = 178750;
       },
       R"j({"title":"1. Mahnung",
           "sections":[{"type":"totals","rows":[
                          {"label":"Rechnung RE-2025-0042 vom 05.03.2025","value":"1.785,00 €","strong":false},
                          {"label":"Mahngebühren","value":"2,50 €","strong":false},
                          {"label":"Zu zahlen bis 16.04.2025","value":"1.787,50 €","strong":true}]},
                       {"type":"text","title":null,"body":"Sicher haben Sie übersehen …","small":false},
                       {"type":"facts","title":"Bankverbindung","rows":[
                          {"label":"Kontoinhaber","value":"Dellenwerk GmbH"},{"label":"IBAN","value":"DE02 1203"},
                          {"label":"BIC","value":"BYLADEM1001"},{"label":"Bank","value":"DKB"},
                          {"label":"Verwendungszweck","value":"RE-2025-0042"}]}]})j"},
  };
  for (const auto& c : cases) {
    auto s = snapshot();
    auto r = reminder();
    c.change(s, r);
    // The bytes are no real picture; they only have to travel with the document, and the media
    // type says what they are meant to be.
    LogoImage logo{"png bytes", store::images::MediaType::png};
    auto built = build_reminder_document(s, r, &logo);
    expect_members(built.data, c.json, c.name);
    // An assertion rather than an expectation, since the next line reads the first element and
    // must not run on an empty list.
    ASSERT_EQ(built.assets.size(), 1u) << c.name;
    EXPECT_EQ(built.assets[0].path, "/img/logo.png");
  }
}

}  // namespace
}  // namespace korvanta::documents
