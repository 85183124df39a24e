// The files of case documents in the file store: the program's own PDFs, the PDFs and images a
// user adds to a job, and the reads that serve a document or the logo. The store-level doors check
// that the open store has a files root ("attachments_unavailable" when not, nothing touched).
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "base/error.hpp"
#include "base/identifier.hpp"
#include "store/files/file_store.hpp"
#include "store/records/case_document.hpp"
#include "store/store.hpp"

namespace korvanta::store {

// A PDF the program rendered: it must begin with "%PDF-" ("unsupported_file_type"); no size limit
// and no end marker asked for, it is stored as rendered.
Result<DocumentFile> store_pdf_file(const std::filesystem::path& files_root, std::string_view bytes);

// An upload: at most max_import_bytes ("file_too_large"); a PDF must carry "%%EOF" within its last
// 2,048 bytes ("pdf_unreadable"); anything else is checked and stored as a photo would be.
Result<DocumentFile> store_document_bytes(const std::filesystem::path& files_root, std::string_view bytes);

// A file the user chose, read with the capped read of chosen files, then store_document_bytes.
Result<DocumentFile> import_document_file(const std::filesystem::path& files_root,
                                          const std::filesystem::path& source);

Result<DocumentFile> store_save_generated_pdf(const Store& store, std::string_view pdf);
// store_save_generated_pdf for a write that may still fail after it: whether the store held the
// bytes before, so that the failure can take back only what it added.
struct GeneratedPdf {
  DocumentFile file;
  bool added = false;
};
Result<GeneratedPdf> store_keep_generated_pdf(const Store& store, std::string_view pdf);
// After the write has failed: removes the file when store_keep_generated_pdf added it.
Result<void> store_discard_generated_pdf(const Store& store, const GeneratedPdf& pdf);
Result<DocumentFile> store_import_document(const Store& store, const std::filesystem::path& source);
// The hash-checked bytes of a stored file by its name, of at most `max_bytes` (read_stored_file).
Result<std::string> store_read_stored_file(const Store& store, std::string_view sha256, std::uint64_t max_bytes);
// The JPEG thumbnail of a stored image, its side brought into 64 ..= 2400 (the photo report
// prints them at 1400).
Result<std::string> store_render_thumbnail(const Store& store, const StoredFile& image, std::uint32_t size);
// The document is looked up first (NotFound "case_document"), then its file is read hash-checked;
// archived documents are served like the others.
Result<std::string> store_read_case_document_file(Store& store, const Identifier& organization_id,
                                                  const Identifier& case_document_id);

}  // namespace korvanta::store
