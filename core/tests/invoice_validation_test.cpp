/*
 * Checks the rules for invoicing settings and line templates, both in what they refuse and in what
 * they hand back for storing. Cases start from valid data and change a detail, so that an error
 * can be put down to that detail. Refusals are compared as a list of field and reason in a fixed
 * order, which makes the order of the checks part of the expected behaviour. Accepted input is
 * compared with its normalised form.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/invoice/config_rules.hpp"
#include "core/invoice/line_templates.hpp"
#include "core/tests/master_data_support.hpp"

namespace korvanta::core::invoice {
namespace {

using testing::field_errors_of;
using testing::repeated;
using testing::with;

Decimal dec(std::string_view text) { return Decimal::parse(text).value(); }

// Passes validation as it stands, which the other tests depend on. It holds one taxed and one
// untaxed code, because an untaxed one must have a rate of zero and an invoice note; the empty
// label of RC is allowed.
store::InvoicingConfig valid_config() {
  store::InvoicingConfig config;
  config.issuer = {.name = "Dellen GmbH", .street = "Weg 1", .postal_code = "80331", .city = "München",
                   .country_code = "DE", .tax_number = "143/123/12345"};
  config.tax_codes = {{.code = "S19", .label = "USt 19 %", .rate_percent = dec("19")},
                      {.code = "RC", .label = "", .rate_percent = dec("0.00"), .treatment = store::TaxTreatment::reverse_charge,
                       .invoice_note = "Steuerschuldnerschaft des Leistungsempfängers"}};
  config.invoice_series = {.series = "invoice", .prefix = "RE-", .width = 5, .yearly_reset = true};
  config.cancellation_series = {.series = "cancellation", .prefix = "ST-", .width = 1, .yearly_reset = false};
  config.payment_terms_days = 14;
  return config;
}

TEST(InvoiceConfigValidation, EveryCheckInItsOrder) {
  store::InvoicingConfig config = valid_config();
  config.issuer = {.name = " \t", .country_code = "deu", .tax_number = "  ",
                   .bank = store::BankAccount{.account_holder = " ", .iban = "DE89 3704 0044 0532 0130 01"}};
  // The codes " " and "" are both empty once trimmed, so each is reported as required and the
  // second also as a duplicate of the first. The rate -5 breaks two rules at once, the range and
  // the zero demanded by an exempt treatment, and the blank note counts as none. 100.01 lies just
  // above the upper bound of 100.
  config.tax_codes = {
      {.code = " ", .label = "a", .rate_percent = dec("19")},
      {.code = "", .label = "b", .rate_percent = dec("-5"), .treatment = store::TaxTreatment::exempt, .invoice_note = " "},
      {.code = "A", .label = "c", .rate_percent = dec("100.01")},
  };
  config.invoice_series = {.series = " ", .prefix = repeated("ä", 21), .width = 0};
  config.cancellation_series = {.series = "c", .prefix = "R\t", .width = 11};
  config.payment_terms_days = 366;
  // Errors carry no index of the tax code they belong to, so with several bad codes only their
  // order in the list tells them apart.
  EXPECT_EQ(field_errors_of(validate_invoicing_config(config)),
            (FieldErrors{{"issuer.name", "required"},
                         {"issuer.street", "required"},
                         {"issuer.postal_code", "required"},
                         {"issuer.city", "required"},
                         {"issuer.country_code", "invalid"},
                         {"issuer.tax_number", "tax_number_or_vat_id_required"},
                         {"issuer.bank.account_holder", "required"},
                         {"issuer.bank.iban", "invalid"},
                         {"tax_codes.code", "required"},
                         {"tax_codes.code", "required"},
                         {"tax_codes.code", "duplicate"},
                         {"tax_codes.rate_percent", "out_of_range"},
                         {"tax_codes.rate_percent", "must_be_zero_for_untaxed_treatment"},
                         {"tax_codes.invoice_note", "required_for_untaxed_treatment"},
                         {"tax_codes.rate_percent", "out_of_range"},
                         {"invoice_series", "series_required"},
                         {"invoice_series", "width_out_of_range"},
                         {"invoice_series", "prefix_invalid"},
                         {"cancellation_series", "width_out_of_range"},
                         {"cancellation_series", "prefix_invalid"},
                         {"payment_terms_days", "out_of_range"}}));
}

TEST(InvoiceConfigValidation, BoundsAndEdgesOfSingleChecks) {
  struct Case {
    const char* what;
    store::InvoicingConfig config;
    FieldErrors errors;
  };
  // Each bound is tried from the side that passes, complementing the values just outside it in the
  // test above: width 10 against 11, 365 days against 366, rate 100.00 against 100.01. The country
  // code is measured in bytes, as the single character "ü" passes with its two. Of equal tax codes
  // the first is accepted and each later one reported, so three give two errors.
  const Case cases[] = {
      {"the example passes", valid_config(), {}},
      {"a two-byte country character passes", with(valid_config(), [](auto& c) { c.issuer.country_code = "ü"; }), {}},
      {"a VAT id alone suffices", with(valid_config(), [](auto& c) { c.issuer.tax_number.reset(); c.issuer.vat_id = "DE1"; }), {}},
      {"no tax codes", with(valid_config(), [](auto& c) { c.tax_codes.clear(); }), {{"tax_codes", "required"}}},
      {"codes equal after trimming", with(valid_config(), [](auto& c) { c.tax_codes[1].code = " S19 "; }),
       {{"tax_codes.code", "duplicate"}}},
      {"three equal codes: two duplicates", with(valid_config(), [](auto& c) { c.tax_codes.push_back(c.tax_codes[0]); c.tax_codes.push_back(c.tax_codes[0]); }),
       {{"tax_codes.code", "duplicate"}, {"tax_codes.code", "duplicate"}}},
      {"codes differing in case", with(valid_config(), [](auto& c) { c.tax_codes[1].code = "s19"; }), {}},
      {"rates 0 and 100.00 pass, a negative zero is zero", with(valid_config(), [](auto& c) { c.tax_codes[0].rate_percent = dec("100.00"); c.tax_codes[1].rate_percent = dec("-0"); }), {}},
      {"an untaxed rate above zero", with(valid_config(), [](auto& c) { c.tax_codes[1].rate_percent = dec("7"); }),
       {{"tax_codes.rate_percent", "must_be_zero_for_untaxed_treatment"}}},
      {"widths 1 and 10 pass", with(valid_config(), [](auto& c) { c.invoice_series.width = 10; }), {}},
      {"20 two-byte prefix characters and an empty prefix pass",
       with(valid_config(), [](auto& c) { c.invoice_series.prefix = repeated("€", 20); c.cancellation_series.prefix = ""; }), {}},
      {"a C1 control in the prefix", with(valid_config(), [](auto& c) { c.invoice_series.prefix = "R\u0085"; }),
       {{"invoice_series", "prefix_invalid"}}},
      {"DEL in the prefix", with(valid_config(), [](auto& c) { c.cancellation_series.prefix = "R\x7f"; }),
       {{"cancellation_series", "prefix_invalid"}}},
      {"365 days pass", with(valid_config(), [](auto& c) { c.payment_terms_days = 365; }), {}},
  };
  for (const auto& c : cases) EXPECT_EQ(field_errors_of(validate_invoicing_config(c.config)), c.errors) << c.what;
}

// A prefix is measured without the white space around it, yet stored and printed as sent; a control
// character counts wherever it stands, also where trimming would drop it.
TEST(InvoiceConfigValidation, APrefixIsMeasuredTrimmedAndStoredAsSent) {
  const std::string twenty = repeated("Ä", 20);
  struct Case {
    std::string prefix;
    bool valid;
  };
  // Length is counted in characters, not bytes: twenty "Ä" take 40 bytes and pass. Blanks at the
  // ends do not count, including U+00A0 and U+3000, but one in the middle does, so 10 + 1 + 10 =
  // 21 is too long. With a tab at the end, twenty letters would still fit after trimming, yet the
  // control character refuses them.
  const Case cases[] = {
      {twenty + "  ", true},
      {"  " + twenty, true},
      {"\u00a0" + twenty + "\u3000", true},
      {"   ", true},
      {twenty + "Ä", false},
      {" " + twenty + "Ä ", false},
      {repeated("Ä", 10) + " " + repeated("Ä", 10), false},
      {twenty + "\t", false},
      {"\nRE-", false},
      {"RE-\u0085", false},
  };
  for (const auto& c : cases) {
    for (const bool cancellation : {false, true}) {
      // Built anew for each pass, so that a bad prefix in one series cannot add an error to the
      // run for the other.
      store::InvoicingConfig config = valid_config();
      (cancellation ? config.cancellation_series : config.invoice_series).prefix = c.prefix;
      auto valid = validate_invoicing_config(config);
      if (c.valid) {
        ASSERT_TRUE(valid) << c.prefix << ": " << valid.error().message();
        // The untrimmed prefix must come back, although its length was judged without the outer
        // blanks.
        EXPECT_EQ((cancellation ? valid->cancellation_series : valid->invoice_series).prefix, c.prefix);
      } else {
        EXPECT_EQ(field_errors_of(valid),
                  (FieldErrors{{cancellation ? "cancellation_series" : "invoice_series", "prefix_invalid"}}))
            << c.prefix;
      }
    }
  }
}

TEST(InvoiceConfigValidation, NormalisesWhatIsStored) {
  store::InvoicingConfig config = valid_config();
  config.issuer.name = "  Dellen GmbH\u00a0";
  config.issuer.country_code = " de ";
  // In a VAT id the blanks inside go as well, and letters become capitals, giving DE123456789.
  // Name and account holder only lose the blanks around them.
  config.issuer.vat_id = " de 123 456 789 ";
  // Optional texts that are empty or blank come back as unset rather than as empty strings. The
  // same holds for phone2, the bank name, the invoice note and the invoice text.
  config.issuer.email = "   ";
  config.issuer.phone2 = "";
  config.issuer.bank = store::BankAccount{.account_holder = " Mia ", .iban = "de89 3704 0044 0532 0130 00", .bic = " deutdeff ",
                                          .bank_name = " "};
  config.tax_codes[0].code = " S19\t";
  config.tax_codes[0].invoice_note = "";
  // Unlike the other texts, the series name and the prefix keep their blanks. The name goes
  // unchanged into the sequence key, so trimming it would lead to a different key.
  config.invoice_series.series = " invoice";
  config.invoice_series.prefix = "RE ";
  config.invoice_text = "\n";
  auto valid = validate_invoicing_config(config);
  ASSERT_TRUE(valid) << valid.error().message();
  EXPECT_EQ(valid->issuer.name, "Dellen GmbH");
  EXPECT_EQ(valid->issuer.country_code, "DE");
  EXPECT_EQ(valid->issuer.vat_id, "DE123456789");
  EXPECT_EQ(valid->issuer.email, std::nullopt);
  EXPECT_EQ(valid->issuer.phone2, std::nullopt);
  EXPECT_EQ(valid->issuer.bank, (store::BankAccount{"Mia", "DE89370400440532013000", "DEUTDEFF", std::nullopt}));
  EXPECT_EQ(valid->tax_codes[0].code, "S19");
  EXPECT_EQ(valid->tax_codes[0].invoice_note, std::nullopt);
  EXPECT_EQ(valid->invoice_series.series, " invoice");
  EXPECT_EQ(valid->invoice_series.prefix, "RE ");
  EXPECT_EQ(valid->invoice_text, std::nullopt);
}

TEST(InvoiceConfigValidation, Iban) {
  struct Case {
    const char* iban;  // as entered; validation removes only U+0020 and upper-cases
    bool valid;
  };
  // The blank is the only separator removed, so a tab, a no-break space or hyphens stay in the
  // text and make it invalid. Fifteen characters are enough and fourteen are not. A single changed
  // digit at the end is caught by the check digits although length and form are right.
  const Case cases[] = {
      {"DE89370400440532013000", true},
      {"de89 3704 0044 0532 0130 00", true},
      {"GB82 WEST 1234 5698 7654 32", true},
      {"NO9386011117947", true},                      // 15 characters
      {"MT84MALT011000012345MTLCAST001S", true},      // letters inside
      {"DE89370400440532013001", false},              // one digit changed
      {"DE89370400440532013000\t", false},            // a tab is no blank
      {"DE89\u00a03704 0044 0532 0130 00", false},    // nor is a no-break space
      {"DE893704004405", false},                      // 14 characters
      {"DE8937040044053201300012345678901", false},   // 33 characters, wrong check digits
      {"AL47212110090000000235698741123456", false},  // 35 characters
      {"DE89-3704-0044-0532-0130-00", false},
  };
  for (const auto& c : cases) {
    store::InvoicingConfig config = valid_config();
    // The account holder is filled in because a blank one would add an error of its own to the
    // expected list.
    config.issuer.bank = store::BankAccount{.account_holder = "H", .iban = c.iban};
    const FieldErrors expected = c.valid ? FieldErrors{} : FieldErrors{{"issuer.bank.iban", "invalid"}};
    EXPECT_EQ(field_errors_of(validate_invoicing_config(config)), expected) << c.iban;
  }
  // Called directly, without the validator's upper-casing before it, the check has to accept small
  // letters by itself.
  EXPECT_TRUE(iban_is_valid("de89370400440532013000"));
}

// A template that passes as it is, with unit and tax code left unset; cases override only what
// they test.
store::LineTemplate item(std::string key, std::string description = "Dach ausbeulen") {
  return {.key = std::move(key), .description = std::move(description), .unit_price = 100};
}

TEST(InvoiceLineTemplatesValidation, ChecksAndNormalisation) {
  struct Case {
    const char* what;
    std::vector<store::LineTemplate> items;
    FieldErrors errors;
  };
  std::vector<store::LineTemplate> many(501, item("k"));
  // All 501 copies start with the key "k". Giving them k0 to k500 keeps duplicate errors out of a
  // case that is about the count.
  for (std::size_t i = 0; i < many.size(); ++i) many[i].key = "k" + std::to_string(i);
  std::vector<store::LineTemplate> many_bad = many;
  many_bad[3].unit_price = -1;
  // A blank key is reported as a duplicate even when it is the only item; there is no separate
  // "required" for it. Descriptions are counted in characters, so 500 "ß" pass with 1000 bytes
  // while 501 "x" do not. Exceeding the number of items does not end the validation: the negative
  // price of the fourth item is still reported after it.
  const Case cases[] = {
      {"none", {}, {}},
      {"keys equal after trimming; case differs", {item(" a "), item("a"), item("A")}, {{"items.key", "duplicate"}}},
      {"an empty key is a duplicate", {item(" ")}, {{"items.key", "duplicate"}}},
      {"description bounds", {item("a", " "), item("b", repeated("ß", 500)), item("c", repeated("x", 501))},
       {{"items.description", "required"}, {"items.description", "too_long"}}},
      {"unit bounds and a negative price",
       {with(item("a"), [](auto& t) { t.unit = repeated("x", 20); }),
        with(item("b"), [](auto& t) { t.unit = repeated("x", 21); t.unit_price = -1; })},
       {{"items.unit", "too_long"}, {"items.unit_price", "must_not_be_negative"}}},
      {"501 items: the count comes first", many_bad, {{"items", "too_many"}, {"items.unit_price", "must_not_be_negative"}}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(field_errors_of(validate_line_templates({c.items})), c.errors) << c.what;
  }
  // Key and description lose their outer blanks, the ideographic space U+3000 among them, and the
  // blank unit and empty tax code become unset.
  auto valid = validate_line_templates({{with(item(" k "), [](auto& t) {
    t.unit = " ";
    t.tax_code = "";
    t.description = "\u3000Text ";
  })}});
  ASSERT_TRUE(valid);
  EXPECT_EQ(valid->items[0], (store::LineTemplate{"k", "Text", std::nullopt, 100, std::nullopt}));
}

}  // namespace
}  // namespace korvanta::core::invoice
