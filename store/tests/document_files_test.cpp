// What enters the file store as a case document's file: the program's own PDFs as rendered, and
// uploads by their content with their checks in order.
#include <gtest/gtest.h>

#include <fstream>

#include "base/sha256.hpp"
#include "store/files/document_files.hpp"
#include "store/files/file_store.hpp"
#include "store/tests/image_fixtures.hpp"
#include "store/tests/store_fixture.hpp"

namespace korvanta::store {
namespace {

namespace fs = std::filesystem;
using namespace korvanta::store::testing;

using DocumentFilesTest = FolderFixture;

std::string outcome(const Result<DocumentFile>& stored) {
  return stored ? std::string(key_of(stored->media_type)) : stored.error().message();
}

TEST_F(DocumentFilesTest, UploadsAreCheckedByTheirContent) {
  // The marker %%EOF is five bytes long. Followed by 2,043 spaces it starts exactly at the
  // beginning of the last 2,048 bytes and is found; one more space pushes its first byte out of
  // that range.
  const std::string pdf = "%PDF-1.7\nbody\n%%EOF";
  // The too-large case is one byte over max_import_bytes: five for %PDF-, max_import_bytes - 5
  // spaces and the x. It has no end marker either, so its message shows that the size is checked
  // before the marker. %PDF without the hyphen does not count as a PDF.
  struct Case {
    const char* name;
    std::string bytes;
    std::string outcome;
  } cases[] = {
      {"a PDF", pdf, "application/pdf"},
      {"a PDF whose end marker is followed by 2,043 bytes", pdf + std::string(2043, ' '), "application/pdf"},
      {"a PDF whose end marker starts before its last 2,048 bytes", pdf + std::string(2044, ' '),
       "business rule violated: pdf_unreadable"},
      {"a PDF without end marker", "%PDF-1.7\nbody", "business rule violated: pdf_unreadable"},
      {"a PNG", png_file(solid(4, 4, red, images::PixelLayout::rgba)), "image/png"},
      {"a JPEG", jpeg_file(solid(4, 4, red, images::PixelLayout::rgb)), "image/jpeg"},
      {"nothing", "", "business rule violated: file_empty"},
      {"a text", "%PDF", "business rule violated: unsupported_file_type"},
      {"too large", "%PDF-" + std::string(max_import_bytes - 5, ' ') + "x", "business rule violated: file_too_large"},
  };
  for (const auto& c : cases) {
    const auto stored = store_document_bytes(folder, c.bytes);
    EXPECT_EQ(outcome(stored), c.outcome) << c.name;
    // A refused upload has no stored file to compare. For the others the hash and size must be
    // those of the bytes given, and reading back by them must return the same bytes.
    if (!stored) continue;
    EXPECT_EQ(stored->sha256, sha256_hex(c.bytes)) << c.name;
    EXPECT_EQ(stored->size_bytes, c.bytes.size()) << c.name;
    EXPECT_EQ(read_stored_file(folder, stored->sha256, stored->size_bytes).value(), c.bytes) << c.name;
  }
}

using StoreDocumentFilesTest = StoreFixture;

TEST_F(StoreDocumentFilesTest, AGeneratedPdfIsStoredAsRenderedWithoutTheUploadChecks) {
  // Has no %%EOF, so as an upload it would be refused as pdf_unreadable. The call with PNG shows
  // that even a generated file must still look like a PDF.
  const std::string rendered = "%PDF-1.5 no trailer";
  EXPECT_EQ(outcome(store_save_generated_pdf(*store, rendered)), "application/pdf");
  EXPECT_EQ(outcome(store_save_generated_pdf(*store, "PNG")), "business rule violated: unsupported_file_type");
  EXPECT_EQ(store_read_stored_file(*store, sha256_hex(rendered), rendered.size()).value(), rendered);

  const fs::path chosen = folder / "Gutachten.pdf";
  std::ofstream(chosen, std::ios::binary) << "%PDF-1.4\n%%EOF\n";
  EXPECT_EQ(outcome(store_import_document(*store, chosen)), "application/pdf");

  // Without a files root, saving, importing and reading are all refused, even for bytes stored a
  // moment ago. This comes last because the steps above need the root.
  store->files_root.reset();
  EXPECT_EQ(outcome(store_save_generated_pdf(*store, rendered)), "business rule violated: attachments_unavailable");
  EXPECT_EQ(outcome(store_import_document(*store, chosen)), "business rule violated: attachments_unavailable");
  EXPECT_EQ(store_read_stored_file(*store, sha256_hex(rendered), rendered.size()).error().message(),
            "business rule violated: attachments_unavailable");
}

// A write that fails after its PDF was kept takes back only a file it added: the same bytes may
// be another document's, stored before, and a damaged copy it repaired stays repaired.
TEST_F(StoreDocumentFilesTest, ADiscardedPdfIsRemovedOnlyWhereItsKeepingAddedIt) {
  const std::string pdf = "%PDF-1.7 letter";
  const fs::path path = stored_file_path(folder, sha256_hex(pdf)).value();

  const GeneratedPdf added = store_keep_generated_pdf(*store, pdf).value();
  EXPECT_TRUE(added.added);
  EXPECT_EQ(added.file, store_save_generated_pdf(*store, pdf).value());
  const GeneratedPdf again = store_keep_generated_pdf(*store, pdf).value();
  EXPECT_FALSE(again.added);
  // again did not add the file, so discarding it succeeds and leaves the file in place; discarding
  // added is what removes it.
  ASSERT_TRUE(store_discard_generated_pdf(*store, again));
  EXPECT_EQ(store_read_stored_file(*store, added.file.sha256, added.file.size_bytes).value(), pdf);
  ASSERT_TRUE(store_discard_generated_pdf(*store, added));
  EXPECT_FALSE(fs::exists(path));
  EXPECT_TRUE(store_discard_generated_pdf(*store, added)) << "a file already gone";

  // A file with the right name but wrong content. Keeping the PDF restores the content, but added
  // stays false because a file was already there, so the discard leaves the repaired copy in
  // place.
  std::ofstream(path, std::ios::binary) << "damaged";
  const GeneratedPdf repaired = store_keep_generated_pdf(*store, pdf).value();
  EXPECT_FALSE(repaired.added);
  ASSERT_TRUE(store_discard_generated_pdf(*store, repaired));
  EXPECT_EQ(store_read_stored_file(*store, repaired.file.sha256, repaired.file.size_bytes).value(), pdf);

  EXPECT_EQ(store_keep_generated_pdf(*store, "PNG").error().message(), "business rule violated: unsupported_file_type");
}

}  // namespace
}  // namespace korvanta::store
