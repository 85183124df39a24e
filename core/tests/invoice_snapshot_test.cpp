/*
 * Fixes the JSON form of an invoice snapshot to the byte and checks what its readers accept and
 * refuse. An example invoice and its expected text form a pair: one is written and compared with
 * the text, the text is read and compared with the invoice. Further input is made by changing
 * members of that invoice or pieces of that text. Length, hash and error columns are fixed
 * numbers, so a change to the example moves several expectations at once.
 */
#include <gtest/gtest.h>

#include <string>

#include "base/sha256.hpp"
#include "core/invoice/snapshot.hpp"
#include "core/tests/json_text.hpp"
#include "store/records/record_json.hpp"

namespace korvanta::core::invoice {
namespace {

// The number of decimals is part of the result: "19.00" comes out as "19.00" and "0" as "0" in the
// expected text.
Decimal dec(std::string_view text) { return Decimal::parse(text).value(); }
Identifier id(std::string_view text) { return parse_identifier(text).value(); }

// An invoice without job, vehicle, bank account, notes and closing text, with one line.
store::DocumentSnapshot example_invoice() {
  // The expected text also relies on defaults: schema_version 1, kind invoice, currency EUR and
  // the tax group's treatment taxable are not set here yet appear there.
  store::DocumentSnapshot s;
  s.document_number = "RE-2025-0007";
  s.issue_date = {2025, 3, 14};
  s.service_date = {2025, 3, 12};
  s.due_date = Date{2025, 3, 28};
  s.issuer = {.name = "Musterwerkstatt", .street = "Hafenstraße 3", .postal_code = "28195", .city = "Bremen",
              .country_code = "DE", .tax_number = "60/145/12345"};
  s.recipient = {.customer_id = id("0195a3c2-7d41-7b2e-9c10-3f5e6a7b8c9d"), .customer_version = 2,
                 .name = "Musterkunde", .street = "Am Markt 7", .postal_code = "28195", .city = "Bremen",
                 .country_code = "DE"};
  s.lines = {{.position = 1, .description = "Ausbeulen Tür vorne links", .quantity = dec("1"), .unit_price = 25000,
              .discount_percent = dec("0"), .net = 25000, .tax_code = "S19", .tax_rate_percent = dec("19.00")}};
  s.tax_groups = {{.code = "S19", .label = "19 %", .rate_percent = dec("19.00"), .net = 25000, .tax = 4750}};
  s.totals = {25000, 4750, 29750};
  s.config_version = 3;
  return s;
}

// Kept on one line without blanks, as it is compared byte by byte. Unset members such as
// job_number and vehicle stand as null, while an unset closing_text is left out altogether. The ß
// and the ü take two bytes each, which counts in the length and in the error columns.
constexpr std::string_view kExampleText =
    R"({"schema_version":1,"kind":"invoice","document_number":"RE-2025-0007","issue_date":"2025-03-14","service_date":"2025-03-12","due_date":"2025-03-28","currency":"EUR","issuer":{"name":"Musterwerkstatt","street":"Hafenstraße 3","postal_code":"28195","city":"Bremen","country_code":"DE","tax_number":"60/145/12345","vat_id":null,"email":null,"phone":null,"bank":null,"legal_footer":null},"recipient":{"customer_id":"0195a3c2-7d41-7b2e-9c10-3f5e6a7b8c9d","customer_version":2,"name":"Musterkunde","company_name":null,"street":"Am Markt 7","postal_code":"28195","city":"Bremen","country_code":"DE","vat_id":null},"job_number":null,"vehicle":null,"lines":[{"position":1,"description":"Ausbeulen Tür vorne links","quantity":"1","unit":null,"unit_price":25000,"discount_percent":"0","net":25000,"tax_code":"S19","tax_rate_percent":"19.00"}],"tax_groups":[{"code":"S19","label":"19 %","treatment":"taxable","rate_percent":"19.00","net":25000,"tax":4750}],"totals":{"net":25000,"tax":4750,"gross":29750},"tax_notes":[],"customer_notes":null,"corrects":null,"cancellation_reason":null,"config_version":3})";

TEST(InvoiceSnapshot, TheExampleInvoiceToTheByteAndItsHash) {
  const std::string text = serialize_document_snapshot(example_invoice());
  EXPECT_EQ(text, kExampleText);
  // Writing directly and going through a JSON value must give the same bytes, so a member known to
  // one route only shows up here.
  EXPECT_EQ(to_compact_text(testing::checked_value(example_invoice())), text);
  EXPECT_EQ(text.size(), 1094u);
  EXPECT_EQ(sha256_hex(text), "a7626d01ca0a20f6c04e32f2c96a018e4de87ef232885b9a84cabbc8df3daea6");

  auto read = from_json_text<store::DocumentSnapshot>(text);
  ASSERT_TRUE(read) << read.error().text();
  EXPECT_EQ(*read, example_invoice());
  EXPECT_EQ(serialize_document_snapshot(*read), text);
}

TEST(InvoiceSnapshot, TheExampleRecipientToTheByte) {
  const store::Recipient recipient{.customer_id = id("01926c1e-8a4b-7c3d-9e2f-5a6b7c8d9e0f"), .customer_version = 4,
                                   .name = "Musterkunde", .street = "Lindenweg 12", .postal_code = "04109", .city = "Leipzig",
                                   .country_code = "DE"};
  EXPECT_EQ(to_compact_text(testing::checked_value(recipient)),
            R"({"customer_id":"01926c1e-8a4b-7c3d-9e2f-5a6b7c8d9e0f","customer_version":4,"name":"Musterkunde",)"
            R"("company_name":null,"street":"Lindenweg 12","postal_code":"04109","city":"Leipzig","country_code":"DE","vat_id":null})");
  // Converting to plain Json sorts the members by name, so city comes first and customer_id
  // fourth. The result has other bytes than the writer's own order checked above.
  EXPECT_EQ(to_compact_text(Json(OrderedJson(recipient))),
            R"({"city":"Leipzig","company_name":null,"country_code":"DE","customer_id":"01926c1e-8a4b-7c3d-9e2f-5a6b7c8d9e0f",)"
            R"("customer_version":4,"name":"Musterkunde","postal_code":"04109","street":"Lindenweg 12","vat_id":null})");
}

TEST(InvoiceSnapshot, ACancellationWithEveryPartAndTheOptionalMembers) {
  store::DocumentSnapshot s = example_invoice();
  s.kind = store::DocumentKind::cancellation;
  // Empty is not unset: this is written as "closing_text":"" between customer_notes and corrects,
  // where the example invoice has no such member.
  s.closing_text = "";
  s.vehicle = store::VehicleSnapshot{.make = "VW", .registration_number = "HB-X 1"};
  s.job_number = "A-00001";
  s.tax_notes = {"\"a\"\n\x1f\x7f/ß"};
  s.corrects = store::CorrectedDocument{id("0195A3C2-7D41-7B2E-9C10-3F5E6A7B8C9E"), "RE-2025-0007", {2025, 3, 14}};
  s.cancellation_reason = "Irrtum";
  // The line and the tax group keep their positive amounts. The snapshot is still written and read
  // back, so neither step reconciles the sums.
  s.totals = {-25000, -4750, -29750};
  const std::string text = serialize_document_snapshot(s);
  EXPECT_EQ(to_compact_text(testing::checked_value(s)), text);
  EXPECT_NE(text.find(R"("job_number":"A-00001","vehicle":{"make":"VW","model":null,"registration_number":"HB-X 1","vin":null},)"),
            std::string::npos);
  EXPECT_NE(text.find(R"("tax_notes":["\"a\"\n\u001f)" "\x7f" R"(/ß"],"customer_notes":null,"closing_text":"","corrects":{"document_id":"0195a3c2-7d41-7b2e-9c10-3f5e6a7b8c9e","document_number":"RE-2025-0007","issue_date":"2025-03-14"},"cancellation_reason":"Irrtum","config_version":3})"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find(R"("totals":{"net":-25000,"tax":-4750,"gross":-29750})"), std::string::npos);
  auto read = from_json_text<store::DocumentSnapshot>(text);
  ASSERT_TRUE(read) << read.error().text();
  EXPECT_EQ(serialize_document_snapshot(*read), text);

  // A closing_text would sort between cancellation_reason and config_version, so this beginning
  // also shows that an unset one is missing from the value.
  const std::string value = to_compact_text(Json(OrderedJson(example_invoice())));
  EXPECT_TRUE(value.starts_with(R"({"cancellation_reason":null,"config_version":3,"corrects":null,"currency":"EUR",)")) << value;
}

TEST(InvoiceSnapshot, ReadingAcceptsOtherSpellingsAndRefusesFaults) {
  const std::string text(kExampleText);
  // Cuts up to the first comma followed by a quote, comma included, so it suits only members with
  // a simple value that are not the last. For tax_notes that is 15 bytes, which leaves 1094 - 15 =
  // 1079.
  const auto without = [&](std::string_view member) {
    std::string t = text;
    const auto at = t.find("\"" + std::string(member) + "\":");
    const auto end = t.find(",\"", at + 1);
    return t.erase(at, end - at + 1);
  };
  const auto outcome = [](std::string_view in) {
    auto read = from_json_text<store::DocumentSnapshot>(in);
    return read ? std::string("ok") : read.error().text();
  };
  struct Case {
    const char* what;
    std::string in;
    std::string result;
  };
  // Error columns count bytes and follow from the input. The text up to the comma after
  // schema_version takes 20 bytes, "kind": 7 and "Invoice" 9, so the unknown variant ends in
  // column 36. A kind put in front adds 17 bytes, and the second key ends at 20 + 17 + 6 = 43. A
  // missing field is reported at the closing brace, column 1079 of the shortened text.
  const Case cases[] = {
      {"blanks between the tokens", "\n " + text + " \n", "ok"},
      {"without a due date", without("due_date"), "ok"},
      {"an extra member", "{\"note\":1," + text.substr(1), "ok"},
      {"a closing text of null", text.substr(0, text.size() - 1) + ",\"closing_text\":null}", "ok"},
      {"the kind as an object", std::string(text).replace(text.find(R"("invoice")"), 9, R"({"cancellation":null})"), "ok"},
      {"a schema version of 2", std::string(text).replace(text.find(R"(:1,)"), 3, ":2,"), "ok"},
      {"without tax notes", without("tax_notes"), "missing field `tax_notes` at line 1 column 1079"},
      {"a kind given twice", "{\"kind\":\"invoice\"," + text.substr(1), "duplicate field `kind` at line 1 column 43"},
      {"a kind with a capital letter", std::string(text).replace(text.find(R"("invoice")"), 9, R"("Invoice")"),
       "unknown variant `Invoice`, expected `invoice` or `cancellation` at line 1 column 36"},
      {"a schema version of -1", std::string(text).replace(text.find(R"(:1,)"), 3, ":-1,"),
       "invalid value: integer `-1`, expected u32 at line 1 column 20"},
      {"a schema version of 1.0", std::string(text).replace(text.find(R"(:1,)"), 3, ":1.0,"),
       "invalid type: floating point `1.0`, expected u32 at line 1 column 21"},
      {"a letter after the snapshot", text + "x", "trailing characters at line 1 column 1095"},
      {"neither object nor array", "7", "invalid type: integer `7`, expected struct DocumentSnapshot at line 1 column 1"},
  };
  for (const auto& c : cases) EXPECT_EQ(outcome(c.in), c.result) << c.what;
}

// A snapshot as the writer wrote it is read on the compact path; any other text falls to the strict
// reader. Either way the answer, value or refusal, is the strict reader's own.
TEST(InvoiceSnapshot, TheCompactPathTakesWhatTheWriterWroteAndAnswersAsTheStrictReader) {
  store::DocumentSnapshot compact;
  // Called directly, because from_json_text would hide a compact path that gave up on this text:
  // the strict reader would give the same answer.
  ASSERT_TRUE(read_compact_text(kExampleText, compact));
  EXPECT_EQ(compact, example_invoice());

  const std::string text(kExampleText);
  // The expectation names the piece that was not found before replace, given npos, throws
  // std::out_of_range.
  const auto replaced = [&](std::string_view what, std::string_view with) {
    std::string t = text;
    const auto at = t.find(what);
    EXPECT_NE(at, std::string::npos) << what;
    return t.replace(at, what.size(), with);
  };
  const auto outcome = [](const Expected<store::DocumentSnapshot, JsonError>& read) {
    return read ? serialize_document_snapshot(*read) : read.error().text();
  };
  // Numbers stand at or just past their limits: 4294967296 is one more than u32 holds,
  // -9223372036854775808 is the smallest signed 64-bit value and 18446744073709551615 the largest
  // unsigned one. The "gross" in the net pattern singles out the totals, since the tax group has
  // the same net and tax.
  const std::vector<std::string> texts = {
      text,
      text + " ",
      replaced(R"("schema_version":1)", R"("schema_version":-0)"),
      replaced(R"("schema_version":1)", R"("schema_version":01)"),
      replaced(R"("schema_version":1)", R"("schema_version":4294967296)"),
      replaced(R"("schema_version":1)", R"("schema_version":1e0)"),
      replaced(R"("schema_version":1)", R"("schema_version":true)"),
      replaced(R"("net":25000,"tax":4750,"gross")", R"("net":-9223372036854775808,"tax":4750,"gross")"),
      replaced(R"("net":25000,"tax":4750,"gross")", R"("net":9223372036854775808,"tax":4750,"gross")"),
      replaced(R"("net":25000,"tax":4750,"gross")", R"("net":-9223372036854775809,"tax":4750,"gross")"),
      replaced(R"("customer_version":2)", R"("customer_version":18446744073709551615)"),
      replaced(R"("customer_version":2)", R"("customer_version":18446744073709551616)"),
      replaced(R"("Musterkunde")", "\"Muster\xffkunde\""),
      replaced(R"("Musterkunde")", "\"Muster\x01kunde\""),
      replaced(R"("Musterkunde")", R"("Muster\u006bunde")"),
      replaced(R"("Musterkunde")", R"(null)"),
      replaced(R"("job_number":null)", R"("job_number":nullx)"),
      replaced(R"("kind":"invoice")", R"("kind":{"invoice":null})"),
      replaced(R"("kind":"invoice")", R"("kind":"Invoice")"),
      replaced(R"("quantity":"1")", R"("quantity":"1,5")"),
      replaced(R"("quantity":"1")", R"("quantity":1)"),
      replaced(R"("issue_date":"2025-03-14")", R"("issue_date":"2025-02-30")"),
      replaced(R"("0195a3c2-7d41-7b2e-9c10-3f5e6a7b8c9d")", R"("0195A3C2-7D41-7B2E-9C10-3F5E6A7B8C9D")"),
      replaced(R"("0195a3c2-7d41-7b2e-9c10-3f5e6a7b8c9d")", R"("0195a3c2-7d41-7b2e-9c10-3f5e6a7b8c9")"),
      replaced(R"("job_number":null,)", ""),
      replaced(R"("tax_notes":[],)", ""),
      replaced(R"("kind":"invoice","document_number":"RE-2025-0007")", R"("document_number":"RE-2025-0007","kind":"invoice")"),
      replaced(R"("kind":"invoice",)", R"("kind":"invoice","kind":"invoice",)"),
      replaced(R"("tax_notes":[])", R"("tax_notes":["a","b"])"),
      replaced(R"("tax_notes":[])", R"("tax_notes":["a",])"),
      replaced(R"("tax_notes":[])", R"("tax_notes":[1])"),
  };
  for (const auto& t : texts) {
    // The second argument names the strict reader, so both sides differ only in the path taken.
    // Agreement is demanded here, not a particular answer.
    EXPECT_EQ(outcome(from_json_text<store::DocumentSnapshot>(t)),
              outcome(from_json_text<store::DocumentSnapshot>(t, read_json<store::DocumentSnapshot>)))
        << t;
  }
  // Cuts the text at 0, 37, 74 and so on up to 1073 bytes. Each view ends inside a longer string,
  // so a reader has to stop by length.
  for (std::size_t cut = 0; cut < text.size(); cut += 37) {
    const std::string_view part(text.data(), cut);
    EXPECT_EQ(outcome(from_json_text<store::DocumentSnapshot>(part)),
              outcome(from_json_text<store::DocumentSnapshot>(part, read_json<store::DocumentSnapshot>)))
        << cut;
  }
}

TEST(InvoiceSnapshot, TheArrayFormMayLackOnlyTheClosingText) {
  const Json value = Json(OrderedJson(example_invoice()));
  const std::vector<std::string> order = {"schema_version", "kind",       "document_number", "issue_date",
                                          "service_date",   "due_date",   "currency",        "issuer",
                                          "recipient",      "job_number", "vehicle",         "lines",
                                          "tax_groups",     "totals",     "tax_notes",       "customer_notes",
                                          "closing_text",   "corrects",   "cancellation_reason", "config_version"};
  Json array = Json::array();
  // The value lacks closing_text, which gets a null to hold its place. Without it, everything from
  // corrects on would move up by one.
  for (const auto& member : order) array.push_back(value.contains(member) ? value[member] : Json(nullptr));
  const auto outcome = [](const Json& in) {
    auto read = from_json_text<store::DocumentSnapshot>(to_compact_text(in));
    return read ? serialize_document_snapshot(*read) : read.error().message;
  };
  EXPECT_EQ(outcome(array), kExampleText);
  // Ends with customer_notes. The lacking closing_text at index 16 is passed over and the refusal
  // comes at index 17, corrects, hence the 17 in the message. With 19 elements, config_version at
  // index 19 is the one missing.
  Json sixteen(array.begin(), array.begin() + 16);
  EXPECT_EQ(outcome(sixteen), "invalid length 17, expected struct DocumentSnapshot with 20 elements");
  Json nineteen(array.begin(), array.begin() + 19);
  EXPECT_EQ(outcome(nineteen), "invalid length 19, expected struct DocumentSnapshot with 20 elements");
  Json twenty_one = array;
  twenty_one.push_back(1);
  EXPECT_EQ(outcome(twenty_one), "trailing characters");
}

}  // namespace
}  // namespace korvanta::core::invoice
