// The invoicing configuration, line template and draft preview commands through the real
// dispatcher table, on a database file of the test's own: what is refused before a body runs, the
// answers with their exact bytes, and what a save leaves in the database.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <string>

#include "base/identifier.hpp"
#include "desktop/tests/test_support.hpp"

namespace korvanta::desktop {
namespace {

// Input deliberately in unnormalized form: the lower-case country code, the blanks inside the VAT
// id and IBAN, and the unknown key phone2 let the read-back test tell stored values from a plain
// echo of the request.
const std::string kIssuer =
    R"({"name":"Dellen GmbH","street":"Weg 1","postal_code":"80331","city":"München","country_code":"de","vat_id":"DE 123",)"
    R"("phone2":"  ","bank":{"account_holder":"Mia","iban":"DE89 3704 0044 0532 0130 00"}})";
const std::string kSeries = R"({"series":"inv","prefix":"RE ","width":4,"yearly_reset":true})";
// The rates differ in scale, 19.00 against 7, so an answer that reformatted decimals would no
// longer match the expected bytes.
const std::string kCodes =
    R"([{"code":"S19","label":"USt 19 %","rate_percent":"19.00","treatment":"taxable"},)"
    R"({"code":"S7","label":"USt 7 %","rate_percent":"7","treatment":"taxable"}])";

// Every parameter is raw JSON spliced in without quoting, so a string value must bring its own
// quotes, as the default rounding does. That lets a test pass an object or an out-of-range number
// in the same place.
std::string config(std::string_view codes = kCodes, std::string_view rounding = R"("per_tax_code_total")",
                   std::string_view days = "14") {
  return fmt::format(R"({{"issuer":{},"tax_codes":{},"tax_rounding":{},"invoice_series":{},"cancellation_series":{},)"
                     R"("payment_terms_days":{},"unknown":[1]}})",
                     kIssuer, codes, rounding, kSeries, kSeries, days);
}

// The configuration with the invoice series' width replaced.
std::string with_width(std::string text, std::string_view width) {
  // The search stops at the first match, which is the invoice series because config writes it
  // before the cancellation series. The 9 is the length of the matched text including its digit,
  // so both must change together if the width in kSeries does.
  return text.replace(text.find(R"("width":4)"), 9, fmt::format(R"("width":{})", width));
}

// Returns the id already quoted as JSON, ready to be spliced into a request. Each call makes a new
// id, so a test that wants to replay an operation has to keep the result.
std::string op() { return json_string_text(uuid_string(new_id())); }

class InvoicingCommands : public CommandTest {
 protected:
  void SetUp() override {
    open_workspace();
  }

  // All three arguments are JSON text, so expected is either null for a first save or a bare
  // number.
  std::string save(std::string_view op_id, std::string_view expected, std::string_view config_text) {
    return call_text("update_invoicing_config",
                     fmt::format(R"({{"opId":{},"expectedVersion":{},"config":{}}})", op_id, expected, config_text));
  }
};

TEST_F(InvoicingCommands, TheConfigurationIsRefusedWhereItCannotBeRead) {
  const std::string command = "update_invoicing_config";
  struct Case {
    const char* what;
    std::string config;
    std::string reason;
  };
  // Each case breaks one thing in an otherwise readable configuration. 256 and 70000 are just past
  // or beyond what the 8-bit and 16-bit fields hold (255 and 65535), so they fail while the
  // argument is being read, not in validation.
  const Case cases[] = {
      {"no tax rounding", fmt::format(R"({{"issuer":{},"tax_codes":[],"invoice_series":{},"cancellation_series":{},"payment_terms_days":1}})", kIssuer, kSeries, kSeries),
       "missing field `tax_rounding`"},
      {"a rate as a number", config(R"([{"code":"S","label":"l","rate_percent":19,"treatment":"taxable"}])"),
       "invalid type: integer `19`, expected a Decimal type representing a fixed-point number"},
      {"width 256", with_width(config(), "256"),
       "invalid value: integer `256`, expected u8"},
      {"70000 days", config(kCodes, R"("per_line")", "70000"), "invalid value: integer `70000`, expected u16"},
      {"Taxable", config(R"([{"code":"S","label":"l","rate_percent":"19","treatment":"Taxable"}])"),
       "unknown variant `Taxable`, expected one of `taxable`, `reverse_charge`, `exempt`"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(save(op(), "null", c.config), bad_arg("config", command, c.reason)) << c.what;
  }
  // The configuration is valid here, leaving the malformed operation id as the only cause. It is
  // reported as a validation error, not as a bad argument.
  EXPECT_EQ(save(R"("o-1")", "null", config()), error_of("validation", "invalid_id", "invalid id o-1"));
  EXPECT_EQ(count("applied_operation"), 0);
}

TEST_F(InvoicingCommands, ASaveIsValidatedAfterReadingAndAnswersItsVersion) {
  EXPECT_EQ(call_text("get_invoicing_config"), "ok null");
  // Width 0 fits the 8-bit field and therefore gets through reading, unlike 256 above; the
  // validation rule is what refuses it, with a field and code in the details.
  EXPECT_EQ(save(op(), "null", with_width(config(), "0")),
            error_of("validation", "validation_failed", "validation failed: invoice_series: width_out_of_range",
                     R"([{"code":"width_out_of_range","field":"invoice_series"}])"));
  EXPECT_EQ(count("organization_setting"), 0);

  // The array form and the rounding as an object read as well; unknown keys are dropped.
  EXPECT_EQ(save(op(), "null", config(kCodes, R"({"per_line":null})")), "ok 1");
  const std::string answer = call_text("get_invoicing_config");
  // The country code is upper-cased, blanks are gone from the VAT id and IBAN, and absent optional
  // fields come back as null. The rounding sent as an object returns as a plain string.
  EXPECT_EQ(answer,
            R"(ok {"config":{"issuer":{"name":"Dellen GmbH","street":"Weg 1","postal_code":"80331","city":"München",)"
            R"("country_code":"DE","tax_number":null,"vat_id":"DE123","email":null,"phone":null,)"
            R"("bank":{"account_holder":"Mia","iban":"DE89370400440532013000","bic":null,"bank_name":null},"legal_footer":null},)"
            R"("tax_codes":[{"code":"S19","label":"USt 19 %","rate_percent":"19.00","treatment":"taxable","invoice_note":null},)"
            R"({"code":"S7","label":"USt 7 %","rate_percent":"7","treatment":"taxable","invoice_note":null}],)"
            R"("tax_rounding":"per_line","invoice_series":{"series":"inv","prefix":"RE ","width":4,"yearly_reset":true},)"
            R"("cancellation_series":{"series":"inv","prefix":"RE ","width":4,"yearly_reset":true},"payment_terms_days":14},)"
            R"("version":1})");
  // One entry each, although two saves were sent: the refused one left no trace.
  EXPECT_EQ(count("audit_log"), 1);
  EXPECT_EQ(count("sync_outbox"), 1);
}

TEST_F(InvoicingCommands, OneSaveSequenceOfVersionsConflictsAndAReplay) {
  const std::string first = op();
  const std::string conflict = "setting invoicing was modified concurrently (expected version {}, current version {})";
  struct Step {
    std::string op_id;
    std::string expected;
    std::string answer;
    std::int64_t rows;  // audit entries, outbox events and applied operations written
  };
  // The steps share one database and depend on their order. Only null creates the setting:
  // expecting 0 conflicts even while nothing is stored. Once version 3 exists, null conflicts too
  // and is reported as expected version 0.
  const Step steps[] = {
      {op(), "0", error_of("conflict", "setting", fmt::format(fmt::runtime(conflict), 0, 0)), 0},
      {first, "null", "ok 1", 3},
      {op(), "1", "ok 2", 3},
      {op(), "2", "ok 3", 3},
      {op(), "null", error_of("conflict", "setting", fmt::format(fmt::runtime(conflict), 0, 3)), 0},
      {op(), "0", error_of("conflict", "setting", fmt::format(fmt::runtime(conflict), 0, 3)), 0},
      {op(), "2", error_of("conflict", "setting", fmt::format(fmt::runtime(conflict), 2, 3)), 0},
      {first, "null", "ok 1", 0},  // the replay answers its first version and writes nothing
  };
  // Sums the three tables, so a successful save adds 3, one row in each, and a conflict adds 0.
  const auto frame_rows = [&] { return count("audit_log") + count("sync_outbox") + count("applied_operation"); };
  for (const auto& step : steps) {
    const auto before = frame_rows();
    EXPECT_EQ(save(step.op_id, step.expected, config()), step.answer) << step.expected;
    EXPECT_EQ(frame_rows() - before, step.rows) << step.answer;
  }
  // Version 3 is current, so the version check alone would let this through. It fails because the
  // id was first used with null, which makes the request a different one. Parsing strips the JSON
  // quotes from the id for the message.
  EXPECT_EQ(save(first, "3", config()),
            error_of("rule", "idempotency_mismatch",
                     fmt::format("operation {} was already applied with a different request",
                                 parsed(first).get<std::string>())));
  // Conflicts, replay and mismatch have all left the version where the third successful save put
  // it.
  EXPECT_TRUE(call_text("get_invoicing_config").ends_with(R"("version":3})"));
}

TEST_F(InvoicingCommands, LineTemplatesBeforeAndAfterASave) {
  // Unlike the configuration, which answers a bare null before its first save, templates answer an
  // empty list with a null version.
  EXPECT_EQ(call_text("get_line_templates"), R"(ok {"templates":{"items":[]},"version":null})");
  std::string items;
  // Builds 501 items to exceed the limit. Item 3 has a blank key and the other 500 keys all
  // differ, so the duplicate expected below stems from the blank key, not from two equal ones.
  for (int i = 0; i < 501; ++i) {
    items += fmt::format(R"({}{{"key":"{}","description":"d","unit_price":0}})", i ? "," : "", i == 3 ? " " : "k" + std::to_string(i));
  }
  EXPECT_EQ(call_text("update_line_templates", R"({"opId":)" + op() + R"(,"templates":{"items":[)" + items + "]}}"),
            error_of("validation", "validation_failed", "validation failed: items: too_many, items.key: duplicate",
                     R"([{"code":"too_many","field":"items"},{"code":"duplicate","field":"items.key"}])"));
  EXPECT_EQ(call_text("update_line_templates",
                      R"({"opId":)" + op() + R"(,"templates":{"items":[{"key":"b","description":"Dach","unit":" Std. ","unit_price":9000,"tax_code":""}]}})"),
            "ok 1");
  // The unit is trimmed and the empty tax code becomes null.
  EXPECT_EQ(call_text("get_line_templates"),
            R"(ok {"templates":{"items":[{"key":"b","description":"Dach","unit":"Std.","unit_price":9000,"tax_code":null}]},"version":1})");
}

TEST_F(InvoicingCommands, ThePreviewPricesTheLinesAsReadUnderTheStoredConfiguration) {
  // The first line is an object without a unit; the second is an array read by position:
  // description, quantity, unit, unit price, discount, tax code.
  const std::string lines =
      R"({"lines":[{"description":"  Dach ","quantity":"2.50000","unit_price":1999,"discount_percent":"10","tax_code":"S7"},)"
      R"(["Haube","1","Std.",1150,"0","S19"]]})";
  EXPECT_EQ(call_text("preview_draft", lines),
            error_of("rule", "invoicing_not_configured", "business rule violated: invoicing_not_configured"));
  ASSERT_EQ(save(op(), "null", config()), "ok 1");
  EXPECT_EQ(call_text("preview_draft", lines),
            R"(ok {"lines":[{"position":1,"description":"  Dach ","quantity":"2.50000","unit":null,"unit_price":1999,)"
            R"("discount_percent":"10","net":4498,"tax_code":"S7","tax_rate_percent":"7"},)"
            R"({"position":2,"description":"Haube","quantity":"1","unit":"Std.","unit_price":1150,"discount_percent":"0",)"
            R"("net":1150,"tax_code":"S19","tax_rate_percent":"19.00"}],)"
            R"("tax_groups":[{"code":"S19","label":"USt 19 %","treatment":"taxable","rate_percent":"19.00","net":1150,"tax":219},)"
            R"({"code":"S7","label":"USt 7 %","treatment":"taxable","rate_percent":"7","net":4498,"tax":315}],)"
            R"("totals":{"net":5648,"tax":534,"gross":6182}})");
  EXPECT_EQ(call_text("preview_draft", R"({"lines":[["Haube","1",null,1150,"0"]]})"),
            bad_arg("lines", "preview_draft", "invalid length 5, expected struct DraftLine with 6 elements"));
  // Codes must match exactly, in case and blanks. Each bad line adds its own entry, without a line
  // number.
  EXPECT_EQ(call_text("preview_draft", R"({"lines":[["Haube","1",null,1150,"0","s19"],["x","1",null,1,"0","S 7"]]})"),
            error_of("validation", "validation_failed",
                     "validation failed: lines.tax_code: unknown, lines.tax_code: unknown",
                     R"([{"code":"unknown","field":"lines.tax_code"},{"code":"unknown","field":"lines.tax_code"}])"));
  // Twice the largest 64-bit integer cannot be represented, and the answer is a rule error instead
  // of a wrapped amount.
  EXPECT_EQ(call_text("preview_draft", R"({"lines":[["x","2",null,9223372036854775807,"0","S7"]]})"),
            error_of("rule", "amount_out_of_range", "business rule violated: amount_out_of_range"));
  // The one row belongs to the save; previews record no operation.
  EXPECT_EQ(count("applied_operation"), 1);
}

}  // namespace
}  // namespace korvanta::desktop
