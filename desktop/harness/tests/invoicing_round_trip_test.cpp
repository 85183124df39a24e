// The invoicing configuration, the line templates and the draft preview through the built harness
// binary, over two runs on one data folder: what the first run saved, the second reads, replays
// and prices with.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/json.hpp"
#include "desktop/harness/tests/harness_run.hpp"

namespace korvanta::desktop::harness {
namespace {

using testing::request;
using testing::run_requests;
using testing::TempFolder;

// Both runs send the same configuration and the same three lines, so a changed answer comes from
// what the folder holds. The first run reads and previews while nothing is configured, then saves
// the configuration and the templates. The second repeats the configuration save, reads both
// records back and previews the lines that were refused before. It ends by reusing the templates'
// operation id with other arguments. Answers are matched to requests by position, so a request
// added in the middle shifts the indexes checked below it.
const std::string kConfigOp = "0190f7a1-0000-7000-8000-0000000001c1";
const std::string kTemplatesOp = "0190f7a1-0000-7000-8000-0000000001c2";

// Each call builds the same value, which lets the second run repeat the save with identical
// arguments. The two number series are written in two forms, one as an object with named keys and
// one as an array read by position.
Json config() {
  return parse_json(
             R"({"issuer":{"name":"Dellen GmbH","street":"Weg 1","postal_code":"80331","city":"München","country_code":"DE",)"
             R"("tax_number":"143/123/12345","website":""},)"
             R"("tax_codes":[{"code":"S19","label":"USt 19 %","rate_percent":"19","treatment":"taxable"},)"
             R"({"code":"RC","label":"Reverse Charge","rate_percent":"0","treatment":"reverse_charge","invoice_note":"Steuerschuldnerschaft"}],)"
             R"("tax_rounding":"per_line","invoice_series":{"series":"invoice","prefix":"RE-","width":5,"yearly_reset":true},)"
             R"("cancellation_series":["cancellation","ST-",5,true],"payment_terms_days":14,"invoice_text":"Vielen Dank"})")
      .value();
}

TEST(InvoicingRoundTrip, ConfigurationAndTemplatesSavedInOneRunServeTheNext) {
  TempFolder folder;
  // At 19 % the tax on 1150 is 218.5 and on 1250 it is 237.5, so each line ends on half a cent.
  // Rounding the sum once would turn 674.5 into 675, and the 676 expected below therefore shows
  // that `per_line` is in force.
  const Json lines = parse_json(R"([{"description":"Dach","quantity":"1","unit_price":1150,"discount_percent":"0","tax_code":"S19"},)"
                                R"({"description":"Haube","quantity":"1","unit_price":1150,"discount_percent":"0","tax_code":"S19"},)"
                                R"({"description":"Tür","quantity":"1","unit_price":1250,"discount_percent":"0","tax_code":"S19"}])")
                         .value();
  // The read and the preview must stay ahead of the two saves, because their answers describe a
  // workspace without a configuration.
  auto first = run_requests(folder.path(), {
      request("initialize_workspace", {{"input", {"Dellen-Werkstatt", "PC", "Ina Ober"}}}),
      request("get_invoicing_config", Json::object()),
      request("preview_draft", {{"lines", lines}}),
      request("update_invoicing_config", {{"opId", kConfigOp}, {"config", config()}}),
      request("update_line_templates",
              {{"opId", kTemplatesOp}, {"expectedVersion", nullptr}, {"templates", {{"items", {{{"key", "dach"}, {"description", "Dach ausbeulen"}, {"unit_price", 9000}}}}}}}),
  });
  // A failed size check ends the test here, before the indexes below reach past the end of the
  // vector.
  ASSERT_EQ(first.size(), 5U);
  // Reading a configuration that was never saved succeeds with null, while the preview, which
  // needs one, fails.
  EXPECT_EQ(first[1], (Json{{"ok", nullptr}}));
  EXPECT_EQ(first[2]["error"]["code"], "invoicing_not_configured");
  // The save answers a bare number, the same 1 that the second run reads back as `version`.
  EXPECT_EQ(first[3], (Json{{"ok", 1}}));
  EXPECT_EQ(first[4], (Json{{"ok", 1}}));

  // The second process replays the save under its operation id and prices with what is stored.
  const std::vector<std::string> second = testing::run_harness(
      folder.path(), {to_compact_text(request("update_invoicing_config", {{"opId", kConfigOp}, {"config", config()}})),
                      to_compact_text(request("get_invoicing_config", Json::object())),
                      to_compact_text(request("get_line_templates", Json::object())),
                      to_compact_text(request("preview_draft", {{"lines", lines}})),
                      to_compact_text(request("update_line_templates", {{"opId", kTemplatesOp}, {"templates", {{"items", Json::array()}}}}))});
  ASSERT_EQ(second.size(), 5U);
  // Had the repeat counted as a new save, the version would have moved on; the read after it still
  // reports 1.
  EXPECT_EQ(second[0], R"({"ok":1})");
  // An empty website is stored as none and left out like the second phone; the text comes last.
  EXPECT_TRUE(second[1].starts_with(
      R"({"ok":{"config":{"issuer":{"name":"Dellen GmbH","street":"Weg 1","postal_code":"80331","city":"München",)"
      R"("country_code":"DE","tax_number":"143/123/12345","vat_id":null,"email":null,"phone":null,"bank":null,)"))
      << second[1];
  EXPECT_TRUE(second[1].ends_with(R"("payment_terms_days":14,"invoice_text":"Vielen Dank"},"version":1}})")) << second[1];
  // The template was sent without `unit` and `tax_code`, and both come back as explicit nulls.
  // Comparing the text also fixes the order of the keys.
  EXPECT_EQ(second[2],
            R"({"ok":{"templates":{"items":[{"key":"dach","description":"Dach ausbeulen","unit":null,"unit_price":9000,"tax_code":null}]},"version":1}})");
  // Per line, three halves of a cent each round up: 219 + 219 + 238.
  EXPECT_TRUE(second[3].ends_with(R"("tax_groups":[{"code":"S19","label":"USt 19 %","treatment":"taxable","rate_percent":"19",)"
                                  R"("net":3550,"tax":676}],"totals":{"net":3550,"tax":676,"gross":4226}}})"))
      << second[3];
  // The operation id is known but the arguments differ, here an empty item list and no
  // `expectedVersion`, so the request is refused instead of being answered with the stored result.
  EXPECT_EQ(parse_json(second[4]).value()["error"]["code"], "idempotency_mismatch");
}

}  // namespace
}  // namespace korvanta::desktop::harness
