// The document settings: their forms, the first save and the version check, trimming and limits,
// replays, and stored values that do not read.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <string>

#include "core/document_settings.hpp"
#include "core/services/operation_frame.hpp"
#include "core/tests/frame_fixture.hpp"
#include "core/tests/master_data_support.hpp"

namespace korvanta::core {
namespace {

using testing::repeated;

// Sixty-four hex digits, the written length of a SHA-256, so it fits a logo's sha256. No test here
// adds an image under it.
const std::string kHash(64, 'c');

// Runs the settings functions against a fresh database per test. The database member has to stay
// above the context, because members are initialised in declaration order and the context is taken
// from it.
class DocumentSettingsTest : public ::testing::Test {
 protected:
  testing::FrameDatabase db;
  store::OperationContext ctx = db.context();

  // Leaving out the operation id draws a new one on each call, so two such calls are separate
  // operations. A test that wants a replay has to pass the same id twice. An empty expected
  // version means that the caller knows of no stored settings.
  Result<std::uint64_t> update(std::optional<std::uint64_t> expected, const store::DocumentSettings& settings,
                               const Identifier& op = new_id()) {
    return store::write_transaction(db.store(), [&](store::Transaction& tx) {
      return document_settings_update(tx, ctx, op, expected, settings);
    });
  }
  Result<VersionedValue<store::DocumentSettings>> load() {
    return store::read_transaction(db.store(),
                                   [&](store::Transaction& tx) { return load_document_settings(tx, ctx.organization_id); });
  }
  // Reads the column as raw text, past the loader, so a test can pin the exact bytes stored. It
  // filters by key alone and so relies on one organization per test database.
  std::string stored_text() { return db.text("SELECT value FROM organization_setting WHERE key = 'documents.settings'"); }
};

TEST_F(DocumentSettingsTest, NothingStoredAnswersTheEmptySettingsWithoutVersion) {
  auto settings = load();
  ASSERT_TRUE(settings) << settings.error().message();
  // Unset fields are written out as null rather than left out, and so is the version.
  EXPECT_EQ(document_settings_answer_text(*settings),
            R"({"settings":{"logo":null,"repair_order_terms":null,"estimate_note":null},"version":null})");
}

TEST_F(DocumentSettingsTest, TheFirstSaveNeedsNoVersionAndEveryLaterOneTheStoredVersion) {
  // With nothing stored the current version counts as 0, so expecting 1 is a conflict of 1 against
  // 0.
  auto missing = update(1, {});
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error(), CoreError::conflict("setting", "documents.settings", 1, 0));

  // Blanks and line breaks surround the terms, and the note consists of nothing else. Saving trims
  // the first and turns the second into null.
  store::DocumentSettings sent{store::ImageRef{kHash, store::images::MediaType::webp}, "\n  Zahlbar bei Abholung.\n", " \n\t "};
  const Identifier op = new_id();
  ASSERT_EQ(update(std::nullopt, sent, op).value(), 1u);
  // The stored text has its keys in alphabetical order, while the answer text puts the logo first
  // and the note last.
  EXPECT_EQ(stored_text(), fmt::format(R"({{"estimate_note":null,"logo":{{"media_type":"image/webp","sha256":"{}"}},)"
                                       R"("repair_order_terms":"Zahlbar bei Abholung."}})",
                                       kHash));
  // The hash covers the request as it was sent, with the blanks that storing removes and with the
  // expected version. Inside the raw string \n is a JSON escape, and the doubled braces are fmt's
  // way of writing single ones.
  EXPECT_EQ(db.text("SELECT request_hash FROM applied_operation"),
            request_hash(kUpdateDocumentSettingsAction,
                         *parse_json(fmt::format(R"({{"expected_version":null,"settings":{{"estimate_note":" \n\t ",)"
                                                 R"("logo":{{"media_type":"image/webp","sha256":"{}"}},)"
                                                 R"("repair_order_terms":"\n  Zahlbar bei Abholung.\n"}}}})",
                                                 kHash))));
  // The outbox row embeds the stored text unchanged, so it carries the trimmed values and not the
  // ones sent.
  EXPECT_EQ(db.text("SELECT payload FROM sync_outbox WHERE entity_type = 'setting'"),
            R"({"key":"documents.settings","value":)" + stored_text() + "}");
  EXPECT_EQ(db.text("SELECT details FROM audit_log WHERE entity_type = 'setting'"), "null");
  EXPECT_EQ(db.text("SELECT result FROM applied_operation"), "1");

  // Sending no version over a stored one is reported as expecting 0, here against the current 1.
  auto again = update(std::nullopt, {});
  ASSERT_FALSE(again);
  EXPECT_EQ(again.error(), CoreError::conflict("setting", "documents.settings", 0, 1));
  ASSERT_EQ(update(1, {}).value(), 2u);

  // The replay answers its first version although the setting moved on, and writes nothing.
  const auto rows = db.frame_rows();
  // The stored version is 2 by now, so a version check would refuse this call. That it answers 1
  // shows that a known operation id is recognised before versions are compared.
  EXPECT_EQ(update(std::nullopt, sent, op).value(), 1u);
  EXPECT_EQ(db.frame_rows(), rows);
  // The same id with other content is a mismatch, even though its missing version would also
  // conflict with the stored 2.
  auto other = update(std::nullopt, {}, op);
  ASSERT_FALSE(other);
  EXPECT_EQ(other.error(), CoreError::idempotency_mismatch(uuid_string(op)));

  auto loaded = load();
  ASSERT_TRUE(loaded);
  EXPECT_EQ(loaded->version, 2u);
  // The second save sent empty settings and nothing of the first remains: an update replaces the
  // whole value and merges no fields.
  EXPECT_EQ(loaded->value, store::DocumentSettings{});
}

// The limits are 8,000 characters for the terms and 4,000 for the note. Characters are counted and
// not bytes: 8,000 umlauts take 16,000 bytes in UTF-8 and still pass. The accepted note is 4,002
// characters long as sent and fits once its two outer blanks are gone.
TEST_F(DocumentSettingsTest, TextsAreLimitedByCharactersAfterTrimming) {
  struct Case {
    const char* name;
    store::DocumentSettings settings;
    std::string error;  // empty: accepted
  } cases[] = {
      {"8,000 umlauts and 4,000 characters", {std::nullopt, repeated("ä", 8000), " " + repeated("x", 4000) + " "}, ""},
      {"one too many each",
       {std::nullopt, repeated("ä", 8001), repeated("x", 4001)},
       "validation failed: repair_order_terms: too_long, estimate_note: too_long"},
      {"a long note alone", {std::nullopt, std::nullopt, repeated("ß", 4001)},
       "validation failed: estimate_note: too_long"},
  };
  for (const auto& c : cases) {
    auto result = validate_document_settings(c.settings);
    if (c.error.empty()) {
      ASSERT_TRUE(result) << c.name << ": " << result.error().message();
    } else {
      ASSERT_FALSE(result) << c.name;
      EXPECT_EQ(result.error().message(), c.error) << c.name;
    }
  }
  // The update applies the same validation, so the refused settings leave no row behind.
  EXPECT_FALSE(update(std::nullopt, cases[1].settings));
  EXPECT_EQ(db.count("organization_setting"), 0);
}

TEST_F(DocumentSettingsTest, StoredValuesReadByTheirRulesAndOthersFailEveryLoader) {
  // Values may be stored as an object or as an array in field order. The short array gives only
  // logo and terms, and the absent note reads as null; four elements exceed the three fields and
  // fail. An unknown key is passed over, but a logo lacking its media type is an error.
  struct Case {
    const char* name;
    std::string stored;
    std::string outcome;  // the answer's settings, or the error
  } cases[] = {
      {"an unknown key", R"({"estimate_note":"N","logo":null,"footer":1})",
       R"({"logo":null,"repair_order_terms":null,"estimate_note":"N"})"},
      {"the array form, short", fmt::format(R"([["{}","image/png"],"T"])", kHash),
       fmt::format(R"({{"logo":{{"sha256":"{}","media_type":"image/png"}},"repair_order_terms":"T","estimate_note":null}})",
                   kHash)},
      {"a logo without media type", fmt::format(R"({{"logo":{{"sha256":"{}"}}}})", kHash),
       "serialization error: missing field `media_type`"},
      {"an upper-case media type", fmt::format(R"({{"logo":{{"sha256":"{}","media_type":"IMAGE/PNG"}}}})", kHash),
       "serialization error: unknown variant `IMAGE/PNG`, expected one of `image/jpeg`, `image/png`, `image/webp`"},
      {"an array too long", R"([null,null,null,null])", "serialization error: invalid length 4, expected fewer elements in array"},
  };
  for (const auto& c : cases) {
    // Each case needs the row to itself. Writing it by SQL bypasses the update and its validation,
    // which would not let these forms through unchanged.
    db.exec("DELETE FROM organization_setting");
    // The stored text is pasted between single quotes, so a case must not contain one itself.
    db.exec(fmt::format("INSERT INTO organization_setting (organization_id, key, value, version, updated_at, updated_by) VALUES "
                        "('{}', 'documents.settings', '{}', 3, '2026-01-31T08:15:00.123Z', '{}')",
                        uuid_string(ctx.organization_id), c.stored, uuid_string(ctx.actor_id)));
    auto loaded = load();
    // One field holds both kinds of outcome. A case meant to fail that loads after all is still
    // caught, because its error text cannot match the answer built below.
    if (!loaded) {
      EXPECT_EQ(loaded.error().message(), c.outcome) << c.name;
      continue;
    }
    const std::string answer = document_settings_answer_text(*loaded);
    EXPECT_EQ(answer, R"({"settings":)" + c.outcome + R"(,"version":3})") << c.name;
  }
}

}  // namespace
}  // namespace korvanta::core
