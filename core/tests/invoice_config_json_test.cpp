/*
 * Pins the JSON form of the invoicing records: which keys are required, which are left out or
 * written as null, and how wrong input is refused. Text goes through a record's reader and the
 * resulting value through its writer, and the output is compared as compact text; a refusal
 * appears in angle brackets with its position. Two output orders are covered, the declared order
 * of the fields and the byte order of the stored form. Records may arrive as objects or as arrays,
 * where position replaces the key, so reordering fields changes what an array means.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/invoice/draft_rules.hpp"
#include "core/invoice/line_templates.hpp"
#include "core/tests/json_text.hpp"
#include "store/records/invoicing_config.hpp"
#include "store/records/record_json.hpp"

namespace korvanta::core::invoice {
namespace {

// The record read from `text` and written again in declared order, or the reader's refusal.
template <class T>
std::string round_trip(std::string_view text, JsonResult<T> (*read)(JsonReader&), OrderedJson (*write)(const T&)) {
  // The reader and writer are passed in, so one helper serves several record types; the caller
  // names T because both must agree on it.
  auto value = from_json_text<T>(text, read);
  // The brackets keep a refusal apart from written JSON, which here starts with a brace.
  return value ? to_compact_text(write(*value)) : "<" + value.error().text() + ">";
}

// The same through the value form, as the stored setting is written.
template <class T>
std::string sorted(std::string_view text, JsonResult<T> (*read)(JsonReader&), OrderedJson (*write)(const T&)) {
  auto value = from_json_text<T>(text, read);
  // Converting the ordered value to Json is the step that sorts the keys, nested objects included;
  // without it this would equal round_trip.
  return value ? to_compact_text(Json(write(*value))) : "<" + value.error().text() + ">";
}

std::string issuer(std::string_view text) { return round_trip<store::IssuerProfile>(text, read_json<store::IssuerProfile>, testing::checked_value<store::IssuerProfile>); }

// Has no braces and follows the declared order, so the same piece serves as the start of an input
// and of an expected output.
constexpr std::string_view kRequired = R"("name":"N","street":"S","postal_code":"P","city":"C","country_code":"DE")";

TEST(InvoiceIssuerJson, OnlyPhone2AndWebsiteAreLeftOutWhenNone) {
  // Left open on purpose: each case adds its own keys and the closing brace. It is 73 characters
  // long, and the columns in the messages count from there: with ,"bank":{} appended, the brace
  // that closes the bank is column 83.
  const std::string head = "{" + std::string(kRequired);
  struct Case {
    const char* what;
    std::string in;
    std::string out;
  };
  // These four are written as null when missing, in contrast to phone2 and website, whose keys
  // disappear.
  const std::string nulls = R"("tax_number":null,"vat_id":null,"email":null,"phone":null)";
  // In the short array nine values are given, yet the message says 11: phone2 and website are
  // filled in as none at positions ten and eleven, and the bank is the first element that can't be
  // skipped. In the case with "Name", street is missing as well, but name is declared first and is
  // the one reported.
  const Case cases[] = {
      {"the required texts only", head + "}", head + "," + nulls + R"(,"bank":null,"legal_footer":null})"},
      {"phone2 missing or null reads alike", head + R"(,"phone2":null,"website":null})",
       head + "," + nulls + R"(,"bank":null,"legal_footer":null})"},
      {"an empty website is written", head + R"(,"website":"","phone2":"0171"})",
       head + "," + nulls + R"(,"phone2":"0171","website":"","bank":null,"legal_footer":null})"},
      {"a bank without BIC and name; an unknown and a differently cased key skipped",
       head + R"(,"Name":"x","extra":[1],"bank":{"iban":"DE","account_holder":"H"},"legal_footer":"a\nb € ü"})",
       head + "," + nulls + R"(,"bank":{"account_holder":"H","iban":"DE","bic":null,"bank_name":null},"legal_footer":"a\nb € ü"})"},
      {"an empty bank fails the issuer", head + R"(,"bank":{}})", "<missing field `account_holder` at line 1 column 83>"},
      {"a null name fails", R"({"name":null})", "<invalid type: null, expected a string at line 1 column 12>"},
      {"the first missing required key is named", R"({"city":"C","Name":"N"})", "<missing field `name` at line 1 column 23>"},
      {"a number for a text", head + R"(,"phone":12})", "<invalid type: integer `12`, expected a string at line 1 column 84>"},
      {"thirteen values", R"(["N","S","P","C","DE",null,null,null,null,"2",null,null,null])",
       "{" + std::string(kRequired) + "," + nulls + R"(,"phone2":"2","bank":null,"legal_footer":null})"},
      {"an array may stop before phone2 and website, not before the bank", R"(["N","S","P","C","DE",null,null,null,null])",
       "<invalid length 11, expected struct IssuerProfile with 13 elements at line 1 column 42>"},
  };
  for (const auto& c : cases) EXPECT_EQ(issuer(c.in), c.out) << c.what;

  // phone2 stays absent in the sorted form too, so sorting brings no null back. Inside the bank,
  // bank_name precedes bic because the second letters decide.
  EXPECT_EQ(sorted<store::IssuerProfile>(head + R"(,"website":"w","bank":{"account_holder":"H","iban":"I"}})", read_json<store::IssuerProfile>,
                                         testing::checked_value<store::IssuerProfile>),
            R"({"bank":{"account_holder":"H","bank_name":null,"bic":null,"iban":"I"},"city":"C","country_code":"DE",)"
            R"("email":null,"legal_footer":null,"name":"N","phone":null,"postal_code":"P","street":"S","tax_number":null,)"
            R"("vat_id":null,"website":"w"})");
}

const std::string kIssuer = "{" + std::string(kRequired) + R"(,"vat_id":"DE1"})";
// Already complete and in declared order, so it comes back unchanged; the code below lacks
// invoice_note and gains it as null.
const std::string kSeries = R"({"series":"inv","prefix":"R-","width":5,"yearly_reset":true})";
const std::string kCode = R"({"code":"S19","label":"USt","rate_percent":"19.00","treatment":"taxable"})";

// `rest` must begin with a comma, since it is appended right after the last series. The tax codes
// are taken as raw JSON, which lets a test pass in something that is not a valid list of codes.
std::string config_text(std::string_view tax_codes, std::string_view rest) {
  return R"({"issuer":)" + kIssuer + R"(,"tax_codes":)" + std::string(tax_codes) + R"(,"invoice_series":)" + kSeries +
         R"(,"cancellation_series":)" + kSeries + std::string(rest) + "}";
}

std::string config(std::string_view text) {
  return round_trip<store::InvoicingConfig>(text, read_json<store::InvoicingConfig>, testing::checked_value<store::InvoicingConfig>);
}

TEST(InvoiceConfigJson, ReadsWhatTheTypesAllowAndWritesEveryKeyButAnAbsentText) {
  // The issuer's written form is taken from its own round trip, as the issuer test has already
  // pinned it; only the configuration around it is spelled out here.
  const std::string issuer_out = issuer(kIssuer);
  const std::string series_out = R"({"series":"inv","prefix":"R-","width":5,"yearly_reset":true})";
  const std::string code_out = R"({"code":"S19","label":"USt","rate_percent":"19.00","treatment":"taxable","invoice_note":null})";
  // Ends without the closing brace so that a case can add invoice_text first. tax_rounding stands
  // before the series although config_text supplies it after them: the output follows the
  // declaration, not the input.
  const std::string written = R"({"issuer":)" + issuer_out + R"(,"tax_codes":[)" + code_out +
                              R"(],"tax_rounding":"per_line","invoice_series":)" + series_out +
                              R"(,"cancellation_series":)" + series_out + R"(,"payment_terms_days":400)";
  // The unknown key "more" is skipped and does not show up in the output.
  EXPECT_EQ(config(config_text("[" + kCode + "]", R"(,"tax_rounding":"per_line","payment_terms_days":400,"more":1)")),
            written + "}");
  // A variant may also be given as an object with the name as its key and null as its value; it is
  // written back as the plain string. A null invoice_text reads like a missing one.
  EXPECT_EQ(config(config_text("[" + kCode + "]", R"(,"tax_rounding":{"per_line":null},"payment_terms_days":400,"invoice_text":null)")),
            written + "}");
  EXPECT_EQ(config(config_text("[" + kCode + "]", R"(,"tax_rounding":"per_line","payment_terms_days":400,"invoice_text":"Danke")")),
            written + R"(,"invoice_text":"Danke"})");
  // The array forms, with the text left off the end of the configuration.
  EXPECT_EQ(config("[" + kIssuer + R"(,[["S19","USt","19.00","taxable",null]],"per_line",)" +
                   R"(["inv","R-",5,true],{"series":"inv","prefix":"R-","width":5,"yearly_reset":true},400])"),
            written + "}");
  // A width of 0 and an empty list of tax codes read; validation refuses them later.
  EXPECT_NE(config(config_text("[]", R"(,"tax_rounding":"per_line","payment_terms_days":0)")).find(R"("tax_codes":[])"),
            std::string::npos);
  // The reader checks types and not meaning, so a width of 0 and empty names pass as long as each
  // value fits its type.
  EXPECT_EQ(config(R"({"issuer":)" + kIssuer + R"(,"tax_codes":[],"invoice_series":{"series":"","prefix":"","width":0,"yearly_reset":false},)"
                   R"("cancellation_series":)" + kSeries + R"(,"tax_rounding":"per_line","payment_terms_days":0})")
                .find(R"("width":0)") != std::string::npos,
            true);

  // The stored value lists every object's keys in byte order.
  const std::string stored = sorted<store::InvoicingConfig>(
      config_text("[" + kCode + "]", R"(,"tax_rounding":"per_line","payment_terms_days":14,"invoice_text":"T")"),
      read_json<store::InvoicingConfig>, testing::checked_value<store::InvoicingConfig>);
  EXPECT_TRUE(stored.starts_with(R"({"cancellation_series":{"prefix":"R-","series":"inv","width":5,"yearly_reset":true},)"
                                 R"("invoice_series":)"))
      << stored;
  // "invoice_text" sorts before "issuer" because v comes before s only in the input; in byte order
  // the n of "in" precedes the s of "is".
  EXPECT_NE(stored.find(R"("invoice_text":"T","issuer":{"bank":null,)"), std::string::npos) << stored;
  EXPECT_NE(stored.find(R"("tax_codes":[{"code":"S19","invoice_note":null,"label":"USt","rate_percent":"19.00","treatment":"taxable"}],"tax_rounding":"per_line"})"),
            std::string::npos)
      << stored;
}

TEST(InvoiceConfigJson, RefusesWrongTypesAndRanges) {
  struct Case {
    const char* what;
    std::string in;
    const char* error;
  };
  const std::string code = "[" + kCode + "]";
  // The numbers lie just or well past their types: a u8 ends at 255 and a u16 at 65535. The cases
  // with a wrong width or series stop in the middle of the configuration, and their texts also
  // lack later required keys; the bad value is reported because it is reached first.
  const Case cases[] = {
      {"no tax rounding", config_text(code, R"(,"payment_terms_days":1)"), "missing field `tax_rounding`"},
      {"a rate as a number", config_text(R"([{"code":"S","label":"l","rate_percent":19,"treatment":"taxable"}])", R"(,"tax_rounding":"per_line","payment_terms_days":1)"),
       "invalid type: integer `19`, expected a Decimal type representing a fixed-point number"},
      {"width 256", R"({"issuer":)" + kIssuer + R"(,"tax_codes":[],"invoice_series":{"series":"s","prefix":"","width":256,"yearly_reset":false}})",
       "invalid value: integer `256`, expected u8"},
      {"70000 days", config_text(code, R"(,"tax_rounding":"per_line","payment_terms_days":70000)"),
       "invalid value: integer `70000`, expected u16"},
      {"a treatment in another letter case", config_text(R"([{"code":"S","label":"l","rate_percent":"19","treatment":"Taxable"}])", R"(,"tax_rounding":"per_line","payment_terms_days":1)"),
       "unknown variant `Taxable`, expected one of `taxable`, `reverse_charge`, `exempt`"},
      {"a rounding with a hyphen", config_text(code, R"(,"tax_rounding":"per-line","payment_terms_days":1)"),
       "unknown variant `per-line`, expected `per_tax_code_total` or `per_line`"},
      {"a tax code that is a number", config_text("[7]", R"(,"tax_rounding":"per_line","payment_terms_days":1)"),
       "invalid type: integer `7`, expected struct TaxCode"},
      {"a series that is a string", R"({"issuer":)" + kIssuer + R"(,"tax_codes":[],"invoice_series":"R"})",
       "invalid type: string \"R\", expected struct NumberSeries"},
  };
  for (const auto& c : cases) {
    // Compares only up to the word "column", since the exact number would shift with each change
    // to the shared issuer and series texts. The full answer is printed on failure.
    EXPECT_TRUE(config(c.in).starts_with(std::string("<") + c.error + " at line 1 column")) << c.what << ": " << config(c.in);
  }
}

std::string line(std::string_view text) { return round_trip<store::DraftLine>(text, read_json<store::DraftLine>, testing::checked_value<store::DraftLine>); }

TEST(InvoiceDraftLineJson, ObjectOrSixValues) {
  // The keys arrive in reverse and leave in declared order. The missing unit is written as null,
  // the unknown x is dropped, and a negative price is accepted by the reader.
  EXPECT_EQ(line(R"({"tax_code":"S19","discount_percent":"0","unit_price":-1250,"quantity":"1.50","description":"D","x":1})"),
            R"({"description":"D","quantity":"1.50","unit":null,"unit_price":-1250,"discount_percent":"0","tax_code":"S19"})");
  EXPECT_EQ(line(R"(["D","2","Std.",100,"10","S7"])"),
            R"({"description":"D","quantity":"2","unit":"Std.","unit_price":100,"discount_percent":"10","tax_code":"S7"})");
  // An array has no names to tell which value is absent, so null has to hold the place of the unit
  // and a missing last value is refused by its count.
  EXPECT_EQ(line(R"(["D","2",null,100,"10"])"),
            "<invalid length 5, expected struct DraftLine with 6 elements at line 1 column 23>");
  // Quantities must be strings, which keeps the scale as typed; a JSON number is refused even
  // where its value would fit.
  EXPECT_EQ(line(R"({"description":"D","quantity":1.5,"unit_price":1,"discount_percent":"0","tax_code":"S"})"),
            "<invalid type: floating point `1.5`, expected a Decimal type representing a fixed-point number at line 1 column 33>");
  // The price is the opposite case: an integer is required, and digits inside a string are not
  // converted.
  EXPECT_EQ(line(R"({"description":"D","quantity":"1","unit_price":"1250","discount_percent":"0","tax_code":"S"})"),
            "<invalid type: string \"1250\", expected i64 at line 1 column 53>");
  // The absence is noticed at the closing brace, hence column 72, the length of the whole text.
  // The unit is missing too but is optional and goes unreported.
  EXPECT_EQ(line(R"({"description":"D","quantity":"1","unit_price":1,"discount_percent":"0"})"),
            "<missing field `tax_code` at line 1 column 72>");
}

TEST(InvoiceDraftDataJson, RequiredIdAndLinesTheRestMayBeMissing) {
  // Uses the record's data functions in place of round_trip. Their output has its keys in byte
  // order, so customer_notes comes before job_id even though the array form below puts it after
  // the lines.
  const auto read = [](std::string_view text) {
    auto data = from_json_text<store::InvoiceDraftData>(text, store::read_record_data<store::InvoiceDraft>);
    return data ? to_compact_text(store::data_value<store::InvoiceDraft>(*data)) : "<" + data.error().text() + ">";
  };
  EXPECT_EQ(read(R"({"customer_id":"0190a0b1-7c2d-7e3f-8a4b-5c6d7e8f9a0b","lines":[]})"),
            R"({"customer_id":"0190a0b1-7c2d-7e3f-8a4b-5c6d7e8f9a0b","customer_notes":null,"job_id":null,"lines":[],)"
            R"("payment_terms_days":null,"service_date":null})");
  // Array positions are customer, job, service date, lines, notes and payment terms; the null in
  // second place is the job.
  EXPECT_EQ(read(R"(["0190a0b1-7c2d-7e3f-8a4b-5c6d7e8f9a0b",null,"2026-03-05",[],"n",365])"),
            R"({"customer_id":"0190a0b1-7c2d-7e3f-8a4b-5c6d7e8f9a0b","customer_notes":"n","job_id":null,"lines":[],)"
            R"("payment_terms_days":365,"service_date":"2026-03-05"})");
  EXPECT_EQ(read(R"({"lines":[]})"), "<missing field `customer_id` at line 1 column 12>");
  // 65536 is one past the largest u16, and the column is that of its last digit.
  EXPECT_EQ(read(R"({"customer_id":"0190a0b1-7c2d-7e3f-8a4b-5c6d7e8f9a0b","lines":[],"payment_terms_days":65536})"),
            "<invalid value: integer `65536`, expected u16 at line 1 column 91>");
  // The opening brace is character 63, but the message says 62: the wrong kind of value is
  // recognised before its brace is consumed.
  EXPECT_EQ(read(R"({"customer_id":"0190a0b1-7c2d-7e3f-8a4b-5c6d7e8f9a0b","lines":{}})"),
            "<invalid type: map, expected a sequence at line 1 column 62>");
}

TEST(InvoiceLineTemplatesJson, ItemsInDeclaredOrderStoredSorted) {
  // Mixes an object item with an array item in one list and adds an unknown key at both levels, so
  // each shape must lead to the same kind of record.
  const std::string text = R"({"items":[{"key":"k","description":"d","unit_price":5,"x":0},["k2","d2","Std.",0,"S19"]],"y":1})";
  EXPECT_EQ(round_trip<store::LineTemplates>(text, read_json<store::LineTemplates>, testing::checked_value<store::LineTemplates>),
            R"({"items":[{"key":"k","description":"d","unit":null,"unit_price":5,"tax_code":null},)"
            R"({"key":"k2","description":"d2","unit":"Std.","unit_price":0,"tax_code":"S19"}]})");
  // Sorting reaches into the array's objects but leaves the items themselves in their given order.
  EXPECT_EQ(sorted<store::LineTemplates>(text, read_json<store::LineTemplates>, testing::checked_value<store::LineTemplates>),
            R"({"items":[{"description":"d","key":"k","tax_code":null,"unit":null,"unit_price":5},)"
            R"({"description":"d2","key":"k2","tax_code":"S19","unit":"Std.","unit_price":0}]})");
  // The unit price is an integer, so a fraction is refused and not rounded.
  EXPECT_EQ(round_trip<store::LineTemplates>(R"({"items":[{"key":"k","description":"d","unit_price":12.5}]})", read_json<store::LineTemplates>,
                                             testing::checked_value<store::LineTemplates>),
            "<invalid type: floating point `12.5`, expected i64 at line 1 column 56>");
  // An absent list is an error and is not read as an empty one.
  EXPECT_EQ(round_trip<store::LineTemplates>(R"({})", read_json<store::LineTemplates>, testing::checked_value<store::LineTemplates>),
            "<missing field `items` at line 1 column 2>");
}

}  // namespace
}  // namespace korvanta::core::invoice
