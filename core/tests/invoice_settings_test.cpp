// The invoicing configuration and line template settings as their commands run them: on a store
// with a workspace, each save in its own write transaction.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <string>

#include "core/invoice/settings_service.hpp"
#include "core/services/operation_frame.hpp"
#include "core/tests/frame_fixture.hpp"
#include "store/records/record_json.hpp"

namespace korvanta::core::invoice {
namespace {

// Several values are deliberately untidy: spaces around the name, a lower-case country code, and
// spaces within the VAT id and the IBAN. The tests compare them with their normalised forms, so
// tidying this text would leave those checks proving nothing.
constexpr std::string_view kConfig =
    R"({"issuer":{"name":" Dellen GmbH ","street":"Weg 1","postal_code":"80331","city":"München","country_code":"de",)"
    R"("vat_id":"de 123","bank":{"account_holder":"Mia","iban":"de89 3704 0044 0532 0130 00"}},)"
    R"("tax_codes":[{"code":"S19","label":"USt","rate_percent":"19.0","treatment":"taxable"}],"tax_rounding":"per_line",)"
    R"("invoice_series":{"series":"inv","prefix":"RE ","width":4,"yearly_reset":true},)"
    R"("cancellation_series":{"series":"inv","prefix":"ST-","width":4,"yearly_reset":true},"payment_terms_days":14})";

store::InvoicingConfig config_of(std::string_view text) { return from_json_text<store::InvoicingConfig>(text).value(); }

class InvoiceSettings : public ::testing::Test {
 protected:
  // The configuration is taken by value and moved on, so a caller can send the same unnormalised
  // object again and again.
  Result<std::uint64_t> save(const Identifier& op, std::optional<std::uint64_t> expected, store::InvoicingConfig config) {
    return store::write_transaction(db.store(), [&](store::Transaction& tx) {
      return invoicing_config_update(tx, db.context(), op, expected, std::move(config));
    });
  }
  Result<std::uint64_t> save_templates(const Identifier& op, std::optional<std::uint64_t> expected,
                                       store::LineTemplates templates) {
    return store::write_transaction(db.store(), [&](store::Transaction& tx) {
      return line_templates_update(tx, db.context(), op, expected, std::move(templates));
    });
  }
  // An error comes back as its message in place of the answer, so one string comparison covers
  // both outcomes.
  std::string config_answer() {
    auto loaded = store::read_transaction(db.store(), [&](store::Transaction& tx) {
      return find_invoicing_config(tx, db.context());
    });
    if (!loaded) return loaded.error().message();
    return invoicing_config_answer(*loaded);
  }

  testing::FrameDatabase db;
};

std::string outcome(const Result<std::uint64_t>& result) {
  return result ? std::to_string(*result) : result.error().message();
}

TEST_F(InvoiceSettings, SavesFollowTheVersionsAndAReplayAnswersItsFirstVersion) {
  const store::InvoicingConfig config = config_of(kConfig);
  EXPECT_EQ(config_answer(), "null");
  // Reading a missing configuration has two outcomes: find_invoicing_config leads to the answer
  // "null", while load_invoicing_config fails with a business rule error.
  EXPECT_EQ(store::read_transaction(db.store(), [&](store::Transaction& tx) {
              return load_invoicing_config(tx, db.context());
            }).error().message(),
            "business rule violated: invoicing_not_configured");

  const std::string conflict = "setting invoicing was modified concurrently ";
  const Identifier first = new_id();
  struct Step {
    Identifier op;
    std::optional<std::uint64_t> expected;
    std::string answer;
    std::int64_t frame_rows;  // the applied operation, the audit entry and the outbox event
  };
  // Order matters, as each row builds on the version the earlier ones left. Only an absent
  // expected version creates the setting; an explicit 0 conflicts even while nothing is stored,
  // although both are reported as version 0. Saving identical content still raises the version,
  // from 1 to 3. The value 2^63 is one above the largest signed 64-bit integer and is refused as
  // an overflow, not a conflict. The last row repeats the first operation and gets its old answer,
  // 1, though the version is now 3.
  const Step steps[] = {
      {new_id(), 0, conflict + "(expected version 0, current version 0)", 0},
      {new_id(), 1, conflict + "(expected version 1, current version 0)", 0},
      {first, std::nullopt, "1", 3},
      {new_id(), 1, "2", 3},
      {new_id(), 2, "3", 3},
      {new_id(), std::nullopt, conflict + "(expected version 0, current version 3)", 0},
      {new_id(), 0, conflict + "(expected version 0, current version 3)", 0},
      {new_id(), std::uint64_t{1} << 63, "storage error: version overflow", 0},
      {first, std::nullopt, "1", 0},
  };
  for (const auto& step : steps) {
    // The rows pile up from step to step, so the difference is what shows that a conflict or a
    // replay added none.
    const auto before = db.frame_rows();
    EXPECT_EQ(outcome(save(step.op, step.expected, config)), step.answer);
    EXPECT_EQ(db.frame_rows() - before, step.frame_rows) << step.answer;
  }
  // Version 3 is the current one, so this would be a valid save under a new id. It is refused
  // because the expected version is part of the hashed request, and this operation was first sent
  // without one.
  EXPECT_EQ(outcome(save(first, 3, config)),
            fmt::format("operation {} was already applied with a different request", uuid_string(first)));

  // What is stored and answered is the configuration as validation normalised it.
  const std::string answer = config_answer();
  EXPECT_TRUE(answer.starts_with(R"({"config":{"issuer":{"name":"Dellen GmbH","street":"Weg 1","postal_code":"80331",)"
                                 R"("city":"München","country_code":"DE","tax_number":null,"vat_id":"DE123",)"))
      << answer;
  EXPECT_TRUE(answer.ends_with(R"("payment_terms_days":14},"version":3})")) << answer;
  // The stored text has its keys in alphabetical order, with cancellation_series first, whereas
  // the answer above starts with issuer. The two can't be compared as whole strings.
  const std::string stored = db.text("SELECT value FROM organization_setting WHERE key = 'invoicing'");
  EXPECT_TRUE(stored.starts_with(R"({"cancellation_series":{"prefix":"ST-","series":"inv","width":4,"yearly_reset":true},)"
                                 R"("invoice_series":{"prefix":"RE ",)"))
      << stored;
  EXPECT_NE(stored.find(R"("iban":"DE89370400440532013000")"), std::string::npos) << stored;
  EXPECT_EQ(db.text("SELECT result FROM applied_operation WHERE operation_id = '" + uuid_string(first) + "'"), "1");
}

TEST_F(InvoiceSettings, ASaveRecordsOneChangeOfTheSettingWithItsStoredValue) {
  const Identifier op = new_id();
  ASSERT_EQ(outcome(save(op, std::nullopt, config_of(kConfig))), "1");
  const Json audit = db.rows("SELECT entity_type, entity_id, entity_version, action, details FROM audit_log");
  EXPECT_EQ(to_compact_text(audit),
            R"([{"action":"updated","details":"null","entity_id":"invoicing","entity_type":"setting","entity_version":1}])");
  const Json outbox = db.rows("SELECT operation, payload FROM sync_outbox");
  ASSERT_EQ(outbox.size(), 1u);
  EXPECT_EQ(outbox[0]["operation"], "upsert");
  const std::string stored = db.text("SELECT value FROM organization_setting WHERE key = 'invoicing'");
  // The payload embeds the stored value character for character, so a change in how either is
  // serialized shows up here.
  EXPECT_EQ(outbox[0]["payload"].get<std::string>(), R"({"key":"invoicing","value":)" + stored + "}");

  // The request hashes the configuration as it was sent, before normalisation.
  const std::string hash = db.text("SELECT request_hash FROM applied_operation");
  Json request = Json::object();
  request["config"] = Json(OrderedJson(config_of(kConfig)));
  // The null matches the absent expected version of the save above; it has to be present as a key
  // for the hash to agree.
  request["expected_version"] = nullptr;
  EXPECT_EQ(hash, request_hash(kUpdateInvoicingConfigAction, request));
}

TEST_F(InvoiceSettings, AnInvalidConfigurationWritesNothingAndFreesItsOperationId) {
  store::InvoicingConfig config = config_of(kConfig);
  config.payment_terms_days = 366;
  // Spaces in an IBAN are accepted and dropped, but a tab is not. With the 366 days this makes two
  // faults, and the expected message lists both, so validation doesn't stop at the first.
  config.issuer.bank->iban += "\t";
  const Identifier op = new_id();
  EXPECT_EQ(outcome(save(op, std::nullopt, config)),
            "validation failed: issuer.bank.iban: invalid, payment_terms_days: out_of_range");
  EXPECT_EQ(db.frame_rows(), 0);
  EXPECT_EQ(db.count("organization_setting"), 0);
  // The same id now carries a different configuration. Had the failed attempt been recorded, this
  // would be refused as a different request instead of answering 1.
  EXPECT_EQ(outcome(save(op, std::nullopt, config_of(kConfig))), "1");
}

TEST_F(InvoiceSettings, AStoredConfigurationIsReadAsItIsNotValidatedAgain) {
  ASSERT_EQ(outcome(save(new_id(), std::nullopt, config_of(kConfig))), "1");
  // Writing by SQL goes round the validation that a save runs; 999 days is beyond the 366 refused
  // in the test above.
  db.exec(R"(UPDATE organization_setting SET value = json_set(value, '$.payment_terms_days', 999, '$.tax_codes', json('[]')))");
  EXPECT_NE(config_answer().find(R"("tax_codes":[],)"), std::string::npos);
  // A missing field is different from a bad value: the text no longer parses into the
  // configuration, so reading it fails.
  db.exec(R"(UPDATE organization_setting SET value = json_remove(value, '$.tax_rounding'))");
  EXPECT_TRUE(config_answer().starts_with("serialization error: missing field `tax_rounding`")) << config_answer();
}

TEST_F(InvoiceSettings, LineTemplatesBeforeAndAfterTheFirstSave) {
  const auto answer = [&] {
    auto loaded = store::read_transaction(db.store(), [&](store::Transaction& tx) {
      return load_line_templates(tx, db.context().organization_id);
    });
    return loaded ? line_templates_answer(*loaded) : loaded.error().message();
  };
  // Unlike the invoicing configuration, templates that were never saved read as an empty list with
  // a null version.
  EXPECT_EQ(answer(), R"({"templates":{"items":[]},"version":null})");
  // The key should be trimmed to "k" and the blank unit should become null, while a price of 0 is
  // valid and kept.
  store::LineTemplates templates{{{.key = " k ", .description = "Dach", .unit = " ", .unit_price = 0, .tax_code = "S19"}}};
  EXPECT_EQ(outcome(save_templates(new_id(), std::nullopt, templates)), "1");
  EXPECT_EQ(outcome(save_templates(new_id(), std::nullopt, templates)),
            "setting line_templates was modified concurrently (expected version 0, current version 1)");
  // Saving an empty list is a version like any other and doesn't return the setting to its unsaved
  // state, so the next save must expect 2.
  EXPECT_EQ(outcome(save_templates(new_id(), 1, store::LineTemplates{})), "2");
  EXPECT_EQ(outcome(save_templates(new_id(), 2, templates)), "3");
  EXPECT_EQ(answer(),
            R"({"templates":{"items":[{"key":"k","description":"Dach","unit":null,"unit_price":0,"tax_code":"S19"}]},"version":3})");
  EXPECT_EQ(db.text("SELECT value FROM organization_setting WHERE key = 'line_templates'"),
            R"({"items":[{"description":"Dach","key":"k","tax_code":"S19","unit":null,"unit_price":0}]})");
}

}  // namespace
}  // namespace korvanta::core::invoice
