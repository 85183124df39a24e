// The document settings, the logo served to the page and the job's case documents through the real
// dispatcher table, on a database file of the test's own whose file store lies beside it.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "base/identifier.hpp"
#include "base/sha256.hpp"
#include "desktop/tests/test_support.hpp"
#include "store/files/file_store.hpp"
#include "store/tests/image_fixtures.hpp"

namespace korvanta::desktop {
namespace {

namespace fs = std::filesystem;

// Returns the id already quoted as JSON, so format strings place it without quotes of their own.
std::string op() { return json_string_text(uuid_string(new_id())); }

// Each test starts with a real PNG in the file store and its hash at hand, but with no setting
// that refers to it.
class CaseDocumentCommands : public CommandTest {
 protected:
  void SetUp() override {
    open_workspace();
    logo = store::testing::png_file(
        store::testing::solid(8, 4, store::testing::red, store::images::PixelLayout::rgba));
    logo_hash = store::store_content(dir_.path(), logo).value();
  }

  // `expected` goes in as raw JSON, so callers pass `null` for no version yet, or a number. The
  // default argument is evaluated on every call, which gives each save its own operation id.
  std::string save_settings(std::string_view expected, std::string_view settings, std::string op_id = op()) {
    return call_text("update_document_settings",
                     fmt::format(R"({{"opId":{},"expectedVersion":{},"settings":{}}})", op_id, expected, settings));
  }
  // The blanks around the note are deliberate: it reads back trimmed, as `Gültig 4 Wochen`.
  std::string with_logo(std::string_view hash) {
    return fmt::format(R"({{"logo":{{"sha256":"{}","media_type":"image/png"}},"estimate_note":"  Gültig 4 Wochen "}})",
                       hash);
  }
  std::string image(std::string_view hash) { return call_text("stored_image", fmt::format(R"({{"sha256":"{}"}})", hash)); }

  std::string logo;
  std::string logo_hash;
};

TEST_F(CaseDocumentCommands, SettingsStartEmptyAndALogoMustReadBackBeforeItIsSaved) {
  EXPECT_EQ(call_text("get_document_settings"),
            R"(ok {"settings":{"logo":null,"repair_order_terms":null,"estimate_note":null},"version":null})");
  // The file is already stored, yet it is not served while no setting names it.
  EXPECT_EQ(image(logo_hash), error_of("not_found", "image", "image not found"));

  const std::string missing(64, 'e');
  std::string upper = logo_hash;
  // `std::toupper` is undefined for negative values, hence the step through `unsigned char`.
  for (auto& ch : upper) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  EXPECT_EQ(save_settings("null", with_logo(missing)),
            error_of("rule", "attachment_file_missing", "business rule violated: attachment_file_missing"));
  // A well-formed hash without a file is reported as missing. The upper-case form of a stored hash
  // and a path are refused as corrupt instead, so neither is used to look for a file.
  EXPECT_EQ(save_settings("null", with_logo(upper)),
            error_of("rule", "attachment_corrupt", "business rule violated: attachment_corrupt"));
  EXPECT_EQ(save_settings("null", with_logo("../../korvanta.db")),
            error_of("rule", "attachment_corrupt", "business rule violated: attachment_corrupt"));
  // Neither count can be negative, so a sum of 0 means the refused saves left no setting row and
  // no operation record.
  EXPECT_EQ(count("organization_setting") + count("applied_operation"), 0);

  EXPECT_EQ(save_settings(R"(null)", with_logo(logo_hash)), "ok 1");
  EXPECT_EQ(call_text("get_document_settings"),
            fmt::format(R"(ok {{"settings":{{"logo":{{"sha256":"{}","media_type":"image/png"}},)"
                        R"("repair_order_terms":null,"estimate_note":"Gültig 4 Wochen"}},"version":1}})",
                        logo_hash));
  // A null version stands for 0, which no longer matches once the first save has made it 1.
  EXPECT_EQ(save_settings("null", "{}"),
            error_of("conflict", "setting",
                     "setting documents.settings was modified concurrently (expected version 0, current version 1)"));
}

TEST_F(CaseDocumentCommands, StoredImageServesTheConfiguredLogoAndNothingElse) {
  ASSERT_EQ(save_settings("null", with_logo(logo_hash)), "ok 1");
  EXPECT_EQ(image(logo_hash), fmt::format("bytes {}", logo.size()));

  std::string upper = logo_hash;
  for (auto& ch : upper) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  const std::string photo = store::store_content(dir_.path(), "another stored file").value();
  // The configured hash in upper case, a stored file that is not the logo, an empty string and a
  // trailing blank all get the same answer as an unknown image.
  for (const auto& asked : {upper, photo, std::string(), logo_hash + " "}) {
    EXPECT_EQ(image(asked), error_of("not_found", "image", "image not found")) << asked;
  }

  const fs::path file = store::stored_file_path(dir_.path(), logo_hash).value();
  // Cut to 3 bytes, the content no longer matches its hash. As the setting still names it, the
  // answer is corrupt rather than not found.
  fs::resize_file(file, 3);
  EXPECT_EQ(image(logo_hash), error_of("rule", "attachment_corrupt", "business rule violated: attachment_corrupt"));
  fs::remove(file);
  EXPECT_EQ(image(logo_hash),
            error_of("rule", "attachment_file_missing", "business rule violated: attachment_file_missing"));

  // Another logo: the old file stays stored, but is no longer served.
  const std::string second = store::store_content(dir_.path(), logo + "x").value();
  ASSERT_EQ(save_settings("1", with_logo(second)), "ok 2");
  // Puts back the file removed above, so the final refusal comes from the changed setting and not
  // from a missing file.
  store::store_content(dir_.path(), logo).value();
  EXPECT_EQ(image(logo_hash), error_of("not_found", "image", "image not found"));
}

TEST_F(CaseDocumentCommands, ListAndArchiveAnswerTheRecordsAndRefuseBadIdsFirst) {
  EXPECT_EQ(call_text("list_case_documents", R"({"jobId":"x","includeArchived":false})"),
            error_of("validation", "invalid_id", "invalid id x"));
  // A valid id that belongs to no job gives an empty list, not an error.
  EXPECT_EQ(call_text("list_case_documents",
                      fmt::format(R"({{"jobId":"{}","includeArchived":true}})", uuid_string(new_id()))),
            "ok []");
  const std::string unknown = uuid_string(new_id());
  EXPECT_EQ(call_text("set_case_document_archived",
                      fmt::format(R"({{"opId":{},"id":"{}","version":1,"archived":true}})", op(), unknown)),
            error_of("not_found", "case_document", fmt::format("case_document {} not found", unknown)));
  // Both ids are invalid and the error names `o`, so the operation id is checked before the
  // document id.
  EXPECT_EQ(call_text("set_case_document_archived", R"({"opId":"o","id":"i","version":1,"archived":true})"),
            error_of("validation", "invalid_id", "invalid id o"));
}

}  // namespace
}  // namespace korvanta::desktop
