/*
 * Puts PDFs and images into the content-named file store and reads them back. Generated PDFs pass
 * only the prefix check in keep_pdf_file, while uploads go through store_document_bytes, which
 * adds the size limit, the end marker and the image branch. Functions taking a Store resolve its
 * files root and hand over to those taking a path. The result of store_keep_generated_pdf must be
 * held until the later write is settled, because store_discard_generated_pdf needs it to undo the
 * step.
 */
#include "store/files/document_files.hpp"

#include <algorithm>

#include "store/files/chosen_file.hpp"
#include "store/files/file_store.hpp"
#include "store/files/files_root.hpp"
#include "store/files/photo_files.hpp"
#include "store/files/thumbnails.hpp"
#include "store/rows/record_row.hpp"
#include "store/rows/record_row_json.hpp"

namespace korvanta::store {

namespace {

constexpr std::string_view kPdfMagic = "%PDF-";
constexpr std::string_view kPdfEnd = "%%EOF";
constexpr std::size_t kPdfEndWindow = 2048;

// A viewer reads a PDF from its end; a file cut off before its trailer is no document.
bool has_end_marker(std::string_view pdf) {
  // A PDF of 3000 bytes is searched from offset 952, a PDF of 2048 bytes or fewer from its start.
  // A marker that straddles the window's edge is not found.
  const std::string_view tail = pdf.size() > kPdfEndWindow ? pdf.substr(pdf.size() - kPdfEndWindow) : pdf;
  return tail.find(kPdfEnd) != std::string_view::npos;
}

Result<GeneratedPdf> keep_pdf_file(const std::filesystem::path& files_root, std::string_view bytes) {
  if (!bytes.starts_with(kPdfMagic)) return std::unexpected(CoreError::rule("unsupported_file_type"));
  StoredContent stored = TRY(store_new_content(files_root, bytes));
  // Only the name is moved out of stored, so its added flag is still valid when it is read
  // afterwards.
  return GeneratedPdf{{std::move(stored.name), bytes.size(), DocumentMediaType::pdf}, stored.added};
}

}  // namespace

Result<DocumentFile> store_pdf_file(const std::filesystem::path& files_root, std::string_view bytes) {
  return TRY(keep_pdf_file(files_root, bytes)).file;
}

Result<DocumentFile> store_document_bytes(const std::filesystem::path& files_root, std::string_view bytes) {
  // Bytes can be passed in directly, without the cap of read_chosen_file, so the limit is tested
  // here too.
  if (bytes.size() > max_import_bytes) return std::unexpected(CoreError::rule("file_too_large"));
  if (!bytes.starts_with(kPdfMagic)) {
    const StoredFile image = TRY(store_photo_bytes(files_root, bytes));
    // The three image types are the last three document types, by the same text.
    return DocumentFile{image.sha256, image.size_bytes, *from_key<DocumentMediaType>(key_of(image.media_type))};
  }
  if (!has_end_marker(bytes)) return std::unexpected(CoreError::rule("pdf_unreadable"));
  return store_pdf_file(files_root, bytes);
}

Result<DocumentFile> import_document_file(const std::filesystem::path& files_root,
                                          const std::filesystem::path& source) {
  const std::string bytes = TRY(read_chosen_file(source));
  return store_document_bytes(files_root, bytes);
}

Result<DocumentFile> store_save_generated_pdf(const Store& store, std::string_view pdf) {
  return store_pdf_file(TRY(files_root_of(store)), pdf);
}

Result<GeneratedPdf> store_keep_generated_pdf(const Store& store, std::string_view pdf) {
  return keep_pdf_file(TRY(files_root_of(store)), pdf);
}

Result<void> store_discard_generated_pdf(const Store& store, const GeneratedPdf& pdf) {
  // Equal content shares one file, so a file that stood before may be in use by another record and
  // must stay.
  if (!pdf.added) return {};
  return remove_added_file(TRY(files_root_of(store)), pdf.file.sha256);
}

Result<DocumentFile> store_import_document(const Store& store, const std::filesystem::path& source) {
  return import_document_file(TRY(files_root_of(store)), source);
}

Result<std::string> store_read_stored_file(const Store& store, std::string_view sha256, std::uint64_t max_bytes) {
  return read_stored_file(TRY(files_root_of(store)), sha256, max_bytes);
}

Result<std::string> store_render_thumbnail(const Store& store, const StoredFile& image, std::uint32_t size) {
  // The explicit template argument is needed because the int limits would otherwise conflict with
  // the unsigned size in type deduction.
  return render_thumbnail(TRY(files_root_of(store)), image.sha256, image.size_bytes,
                          std::clamp<std::uint32_t>(size, 64, 2400));
}

Result<std::string> store_read_case_document_file(Store& store, const Identifier& organization_id,
                                                  const Identifier& case_document_id) {
  auto document = TRY(find_record<CaseDocument>(store.connection, organization_id, case_document_id));
  if (!document) return std::unexpected(CoreError::not_found("case_document", uuid_string(case_document_id)));
  return store_read_stored_file(store, document->file.sha256, document->file.size_bytes);
}

}  // namespace korvanta::store
