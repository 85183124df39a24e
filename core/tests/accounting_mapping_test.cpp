// The account mapping: its normalisation and four checks, and the save action with its version,
// conflicts and replays, on a store with a workspace.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/accounting/account_mapping.hpp"
#include "core/accounting/export_service.hpp"
#include "core/tests/frame_fixture.hpp"
#include "core/tests/master_data_support.hpp"

namespace korvanta::core::accounting {
namespace {

using testing::field_errors_of;

// Covers the account mapping from its checks through its JSON form to the versioned save. The
// validation tests call validate_account_mapping directly and compare either the list of field
// errors or the trimmed result. The save tests share a database in their fixture and go through
// account_mapping_update, where the operation id decides whether a call is a replay and the
// expected version whether it conflicts. Each save builds on the version left by the one before,
// so their order within a test matters.
store::AccountMapping mapping(std::map<std::string, std::string> revenue, std::string receivables,
                              std::map<std::string, std::string> payments) {
  return store::AccountMapping{std::move(revenue), std::move(receivables), std::move(payments)};
}

TEST(AccountMappingValidation, ChecksRunInTheirOrderWithOneErrorEach) {
  struct Case {
    const char* name;
    store::AccountMapping mapping;
    FieldErrors errors;
  };
  // Errors come in the order receivables, revenue, payment accounts, payment methods, as the case
  // with all four shows. Each check adds at most one error however many entries fail it, but one
  // payment entry can fail both its account and its method. Twenty characters pass and twenty-one
  // don't. Tax codes are not checked, so even an empty one is accepted.
  const std::vector<Case> cases = {
      {"twenty characters", mapping({}, "ABCDEFGHIJ0123456789", {}), {}},
      {"letters, digits, dot and hyphen", mapping({{"19", "8400.19"}}, "SKR-1400", {{"cash", "1000"}}), {}},
      {"twenty-one characters", mapping({}, "ABCDEFGHIJ0123456789X", {}), {{"receivables_account", "invalid"}}},
      {"blank", mapping({}, " \t", {}), {{"receivables_account", "invalid"}}},
      {"slash", mapping({}, "1200/1", {}), {{"receivables_account", "invalid"}}},
      {"inner blank", mapping({}, "12 00", {}), {{"receivables_account", "invalid"}}},
      {"umlaut", mapping({}, "Kontö", {}), {{"receivables_account", "invalid"}}},
      {"two bad revenue accounts, one error", mapping({{"19", "a/b"}, {"7", "c d"}}, "1400", {}),
       {{"revenue_account_by_tax_code", "invalid"}}},
      {"unknown method", mapping({}, "1400", {{"paypal", "1800"}}), {{"payment_account_by_method", "unknown_method"}}},
      {"method keys are case-sensitive", mapping({}, "1400", {{"Cash", "1000"}}),
       {{"payment_account_by_method", "unknown_method"}}},
      {"bad account then unknown key", mapping({}, "1400", {{"paypal", "18/00"}}),
       {{"payment_account_by_method", "invalid"}, {"payment_account_by_method", "unknown_method"}}},
      {"all four", mapping({{"19", ""}}, "", {{"paypal", "x y"}}),
       {{"receivables_account", "invalid"},
        {"revenue_account_by_tax_code", "invalid"},
        {"payment_account_by_method", "invalid"},
        {"payment_account_by_method", "unknown_method"}}},
      {"unknown and empty tax codes pass", mapping({{"", "8400"}, {"XYZ", "8401"}}, "1400", {}), {}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(field_errors_of(validate_account_mapping(c.mapping)), c.errors) << c.name;
  }
}

TEST(AccountMappingValidation, TrimsAndKeepsTheLastOfEqualTrimmedKeys) {
  // " 19" sorts before "19", so "19" (account 8400) is the last of the two and wins.
  const auto valid = validate_account_mapping(
      mapping({{"19", "8400"}, {" 19", "8401"}}, " 1400 ", {{" cash ", "\u00a01000\u3000"}}));
  ASSERT_TRUE(valid.has_value());
  // Keys and values are both trimmed, and not only of ASCII blanks: the no-break space before 1000
  // and the ideographic space after it go too.
  EXPECT_EQ(*valid, mapping({{"19", "8400"}}, "1400", {{"cash", "1000"}}));
}

TEST(AccountMappingJson, WritesMapsInKeyOrderAndReadsEitherForm) {
  // Keys are ordered as text, not as numbers, so "19" is written before "7".
  const store::AccountMapping m = mapping({{"7", "8300"}, {"19", "8400"}}, "1400", {{"cash", "1000"}, {"bank_transfer", "1200"}});
  EXPECT_EQ(to_compact_text(OrderedJson(m)),
            R"({"revenue_account_by_tax_code":{"19":"8400","7":"8300"},"receivables_account":"1400",)"
            R"("payment_account_by_method":{"bank_transfer":"1200","cash":"1000"}})");
  // In the array form the position stands for the field, in the order the object form writes them.
  // The methods inside are in another order here, which makes no difference to the map.
  EXPECT_EQ(from_json_text<store::AccountMapping>(R"([{"19":"8400","7":"8300"},"1400",{"cash":"1000","bank_transfer":"1200"}])"), m);
  EXPECT_EQ(from_json_text<store::AccountMapping>(R"({"revenue_account_by_tax_code":{},"receivables_account":"1"})")
                .error()
                .message,
            "missing field `payment_account_by_method`");
  // A number is not turned into an account; it must arrive as a string.
  EXPECT_EQ(from_json_text<store::AccountMapping>(
                R"({"revenue_account_by_tax_code":{"19":8400},"receivables_account":"1","payment_account_by_method":{}})")
                .error()
                .message,
            "invalid type: integer `8400`, expected a string");
}

class AccountMappingSave : public ::testing::Test {
 protected:
  // An empty expected version says that no mapping is stored yet. The mapping goes in untrimmed,
  // since trimming is part of the action under test.
  Result<std::uint64_t> save(const Identifier& op, std::optional<std::uint64_t> expected, const store::AccountMapping& m) {
    return store::write_transaction(db.store(), [&](store::Transaction& tx) {
      return account_mapping_update(tx, db.context(), op, expected, m);
    });
  }
  // An empty optional means that nothing has been saved; a failed load throws from value() and
  // ends the test.
  std::optional<VersionedValue<store::AccountMapping>> stored() {
    return store::read_transaction(db.store(), [&](store::Transaction& tx) {
             return load_account_mapping(tx, db.context().organization_id);
           })
        .value();
  }

  testing::FrameDatabase db;
};

TEST_F(AccountMappingSave, FirstSaveThenVersionsAndConflicts) {
  EXPECT_EQ(versioned_account_mapping_text(stored()), "null");
  const store::AccountMapping m = mapping({}, " 1400 ", {});
  EXPECT_EQ(save(new_id(), std::nullopt, m), 1U);
  // This text keeps the mapping's declared field order, while the setting's row below holds the
  // same content with sorted keys. A comparison between the two as plain text would fail.
  EXPECT_EQ(versioned_account_mapping_text(stored()),
            R"({"mapping":{"revenue_account_by_tax_code":{},"receivables_account":"1400",)"
            R"("payment_account_by_method":{}},"version":1})");
  EXPECT_EQ(db.text("SELECT value FROM organization_setting WHERE key = 'accounting.account_mapping'"),
            R"({"payment_account_by_method":{},"receivables_account":"1400","revenue_account_by_tax_code":{}})");

  // An empty expected version counts as version 0, which is how it appears in the message once
  // version 1 exists.
  EXPECT_EQ(save(new_id(), std::nullopt, m).error().message(),
            "setting accounting.account_mapping was modified concurrently (expected version 0, current version 1)");
  EXPECT_EQ(save(new_id(), 1, m), 2U);  // unchanged content still raises the version
  // Two entries for three calls: the conflicting save has left no trace in the log.
  EXPECT_EQ(db.text("SELECT group_concat(action, ',') FROM audit_log"), "updated,updated");
  // The newest entry carries the trimmed account and sorted keys, the same form as the setting's
  // row, together with the setting's key.
  EXPECT_EQ(
      db.text("SELECT payload FROM sync_outbox ORDER BY seq DESC LIMIT 1"),
      R"({"key":"accounting.account_mapping","value":{"payment_account_by_method":{},"receivables_account":"1400","revenue_account_by_tax_code":{}}})");
}

TEST_F(AccountMappingSave, RefusedMappingWritesNothingAndAReplayAnswersItsVersion) {
  const Identifier op = new_id();
  EXPECT_EQ(save(op, std::nullopt, mapping({}, "", {})).error().message(),
            "validation failed: receivables_account: invalid");
  // Not even the operation id has been recorded, which is why the next call can use it again.
  EXPECT_EQ(db.frame_rows(), 0);
  // The refused id is free again.
  EXPECT_EQ(save(op, std::nullopt, mapping({}, "1400", {})), 1U);
  EXPECT_EQ(save(new_id(), 1, mapping({}, "1500", {})), 2U);
  // A replay answers what it answered then, though the setting has moved on.
  EXPECT_EQ(save(op, std::nullopt, mapping({}, "1400", {})), 1U);
  // The expected version belongs to the request, so the same id with 1 in place of none is a
  // mismatch.
  EXPECT_EQ(save(op, 1, mapping({}, "1400", {})).error().kind(), ErrorKind::IdempotencyMismatch);
  // Requests are compared as sent, before trimming: " 1400" would be stored as "1400" but still
  // counts as a different request.
  EXPECT_EQ(save(op, std::nullopt, mapping({}, " 1400", {})).error().kind(), ErrorKind::IdempotencyMismatch);
}

}  // namespace
}  // namespace korvanta::core::accounting
