/*
 * Checks the JSON text written for a document and the share that sets a bar's length. The
 * serializer tests start from bare_record(), add what they are about and compare the written text,
 * in most cases character by character. Member order, spacing and number format therefore count,
 * and a change to any of them shows up here.
 */
#include "documents/document_data.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace korvanta::documents {
namespace {

// Sets just a title and the letterhead's name, leaving the rest at its defaults, so the
// surrounding text stays the same from test to test.
DocumentData bare_record() {
  DocumentData data;
  data.title = "Auswertung";
  data.letterhead.name = "Dellenwerk";
  return data;
}

// No member is ever left out: an optional text without a value is written as null, a list without
// entries as [].
TEST(DocumentDataJson, AbsentValuesAreNullAndEmptyListsStay) {
  EXPECT_EQ(serialize_document_data(bare_record()),
            R"({"title":"Auswertung","letterhead":{"name":"Dellenwerk","address_lines":[],"logo":null,"footer":[]},)"
            R"("sender_line":null,"recipient":[],"info":[],"intro":null,"sections":[]})");
}

TEST(DocumentDataJson, EverySectionWritesTypeFirstThenItsFieldsInOrder) {
  DocumentData data = bare_record();
  data.letterhead.address_lines = {"Hauptstraße 1", "12345 Berlin"};
  data.letterhead.logo = "/img/logo.png";
  // The second footer column is empty on purpose and must be written as [], not dropped.
  data.letterhead.footer = {{"Dellenwerk", "Hauptstraße 1"}, {}};
  data.sender_line = "Dellenwerk · Hauptstraße 1 · 12345 Berlin";
  data.recipient = {"Anna Muster"};
  data.info = {{"Datum", "05.03.2025"}};
  data.intro = "Vorab.";
  // One section of each of nine kinds. Each object opens with its "type", which is what tells a
  // reader of the JSON how to take the rest. A column width of 0, an empty row list and a missing
  // title are written out too.
  data.sections = {
      TableSection{"Positionen", {{"Pos.", ColumnAlign::left, 1}, {"Netto", ColumnAlign::right, 0}}, {}},
      TotalsSection{{{"Gesamtbetrag", "1.234,56 €", true}}},
      TextSection{std::nullopt, "Fällig.", true},
      FactsSection{"Fahrzeug", {{"FIN", "WVW"}}},
      PhotosSection{"Dach", {{"/img/photo-0.jpg", "vorne"}}},
      BarsSection{std::nullopt, {{"März 2025", "5,00 €", 1.0}}},
      ChecklistSection{"Übergeben", {"Serviceheft"}},
      WriteInSection{"Kilometerstand", 1},
      SignaturesSection{{"Ort, Datum"}},
  };
  EXPECT_EQ(serialize_document_data(data),
            R"({"title":"Auswertung","letterhead":{"name":"Dellenwerk","address_lines":["Hauptstraße 1","12345 Berlin"],)"
            R"("logo":"/img/logo.png","footer":[["Dellenwerk","Hauptstraße 1"],[]]},)"
            R"("sender_line":"Dellenwerk · Hauptstraße 1 · 12345 Berlin","recipient":["Anna Muster"],)"
            R"("info":[{"label":"Datum","value":"05.03.2025"}],"intro":"Vorab.","sections":[)"
            R"({"type":"table","title":"Positionen","columns":[{"label":"Pos.","align":"left","width":1},)"
            R"({"label":"Netto","align":"right","width":0}],"rows":[]},)"
            R"({"type":"totals","rows":[{"label":"Gesamtbetrag","value":"1.234,56 €","strong":true}]},)"
            R"({"type":"text","title":null,"body":"Fällig.","small":true},)"
            R"({"type":"facts","title":"Fahrzeug","rows":[{"label":"FIN","value":"WVW"}]},)"
            R"({"type":"photos","title":"Dach","items":[{"image":"/img/photo-0.jpg","caption":"vorne"}]},)"
            R"({"type":"bars","title":null,"bars":[{"label":"März 2025","value":"5,00 €","share":1.0}]},)"
            R"({"type":"checklist","title":"Übergeben","items":["Serviceheft"]},)"
            R"({"type":"write_in","label":"Kilometerstand","lines":1},)"
            R"({"type":"signatures","labels":["Ort, Datum"]}]})");
}

TEST(DocumentDataJson, TextsEscapeOnlyQuotesBackslashesAndControls) {
  struct Case {
    std::string text;
    std::string written;
  } cases[] = {
      {"Müller & <Söhne> \"GmbH\"", R"("Müller & <Söhne> \"GmbH\"")"},
      {"C:\\Pfad", R"("C:\\Pfad")"},
      {"Zeile 1\nZeile 2\r\tEnde", R"("Zeile 1\nZeile 2\r\tEnde")"},
      {std::string("\x01\x1f", 2), R"("\u0001\u001f")"},
      {"−12,50 € #*_[", R"("−12,50 € #*_[")"},
  };
  for (const auto& c : cases) {
    DocumentData data = bare_record();
    data.sections = {TextSection{std::nullopt, c.text, false}};
    EXPECT_EQ(serialize_document_data(data),
              R"({"title":"Auswertung","letterhead":{"name":"Dellenwerk","address_lines":[],"logo":null,"footer":[]},)"
              R"("sender_line":null,"recipient":[],"info":[],"intro":null,"sections":[)"
              R"({"type":"text","title":null,"body":)" +
                  c.written + R"(,"small":false}]})")
        << c.text;
  }
}

// Whole numbers keep a decimal part, as in "1.0", and a third gets just the digits needed to read
// back the same double. JSON has no number for NaN or infinity, so both are written as null.
TEST(DocumentDataJson, SharesAreShortestRoundTripTextsAndNonFiniteIsNull) {
  struct Case {
    double share;
    std::string written;
  } cases[] = {
      {1.0, "1.0"},
      {0.0, "0.0"},
      {0.5, "0.5"},
      {1.0 / 3.0, "0.3333333333333333"},
      {std::numeric_limits<double>::quiet_NaN(), "null"},
      {std::numeric_limits<double>::infinity(), "null"},
  };
  for (const auto& c : cases) {
    DocumentData data = bare_record();
    data.sections = {BarsSection{std::nullopt, {{"a", "b", c.share}}}};
    std::string text = serialize_document_data(data);
    // The closing brace belongs to the search: without it "0.5" would also match a longer number
    // such as "0.55". It works because the share is the last member of a bar.
    EXPECT_NE(text.find(R"("share":)" + c.written + "}"), std::string::npos) << text;
  }
}

// The amount is divided by the reference and held within 0 to 1: 25000 of 50000 is 0.5, 4 of 1
// would be 4 and becomes 1, and a negative amount becomes 0. The references used here are all
// above zero.
TEST(BarShare, IsTheClampedFractionOfTheReference) {
  struct Case {
    Money amount;
    double reference;
    double share;
  } cases[] = {
      {50000, 50000.0, 1.0}, {25000, 50000.0, 0.5}, {-10000, 50000.0, 0.0},
      {0, 1.0, 0.0},         {4, 1.0, 1.0},         {1, 4.0, 0.25},
  };
  for (const auto& c : cases) EXPECT_EQ(bar_share(c.amount, c.reference), c.share) << c.amount << " / " << c.reference;
}

}  // namespace
}  // namespace korvanta::documents
