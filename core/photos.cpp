/*
 * Registers, edits and archives photo records. Registering and updating first put the arguments as
 * received into a JSON request, then pass it to run_action with a lambda that loads the stored
 * row, checks the input and writes. Archiving goes through the shared master record code instead,
 * which is fitted to photos by the traits specialised here.
 */
#include "core/photos.hpp"

#include <utility>

#include "core/master_record.hpp"
#include "core/services/helpers.hpp"
#include "core/text_rules.hpp"
#include "store/files/file_store.hpp"
#include "store/records/job.hpp"
#include "store/rows/record_row_json.hpp"

namespace korvanta::core {

// This must stand before the functions that use it: C++ requires an explicit specialisation to be
// declared before a use that would instantiate the general template.
template <>
struct MasterRecordTraits<store::Attachment> {
  static constexpr EntityType type = EntityType::attachment;
  static constexpr std::string_view archive_action = "attachment.set_archived";
  // Name, caption and panel stay out of the details; the hash tells which file the record refers
  // to.
  static Json change_details(const store::Attachment& photo) {
    return {{"job_id", uuid_string(photo.job_id)}, {"sha256", photo.file.sha256}};
  }
};

namespace {

// 64 digits are the 32 bytes of a SHA-256 hash. The letter case is accepted but not unified, so
// the text is stored as it came.
bool is_hex_digest(std::string_view text) {
  if (text.size() != 64) return false;
  for (char c : text) {
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'))) return false;
  }
  return true;
}

// Looks at the reference alone and does not check that the file store holds a file with this hash.
Result<void> validate_stored_file(const store::StoredFile& file) {
  FieldErrors errors;
  if (!is_hex_digest(file.sha256)) push_field_error(errors, "sha256", "invalid");
  // Both bounds are allowed sizes: 1 byte passes and 0 fails, the maximum passes and one byte more
  // fails.
  if (file.size_bytes < 1 || file.size_bytes > store::max_import_bytes) push_field_error(errors, "size_bytes", "out_of_range");
  return into_validation_result(std::move(errors));
}

}  // namespace

std::string clean_photo_name(std::string_view name) { return clean_file_name(name, max_photo_name_chars, "foto"); }

Result<store::AttachmentDetails> validate_caption(store::AttachmentDetails details) {
  // Trimming comes before the length check, so 500 characters with blanks around them still pass.
  details.caption = trim_optional(std::move(details.caption));
  FieldErrors errors;
  check_length(errors, "caption", details.caption, max_caption_chars);
  TRY(into_validation_result(std::move(errors)));
  return details;
}

Result<store::Attachment> attachment_register_photo(store::Transaction& tx, const store::OperationContext& context,
                                                    const Identifier& operation_id, const Identifier& job_id,
                                                    std::string name, store::StoredFile file,
                                                    store::AttachmentDetails details) {
  // Built before the lambda moves file and details away, and from the uncleaned name, so the
  // request keeps a path that the stored name loses.
  const Json request = {{"details", store::data_value<store::Attachment>(details)},
                        {"file", file_reference_value(file)},
                        {"job_id", uuid_string(job_id)},
                        {"name", name}};
  // The lambda moves from the captured parameters, so it can do its work only once per call.
  return run_action(tx, context, operation_id, "attachment.register_photo", request,
                    [&](ActionScope& scope) -> Result<store::Attachment> {
                      // The loaded job is not used; the call is there to end the action when the
                      // job is not found.
                      TRY(load_or_not_found<store::Job>(scope.tx(), scope.context(), job_id));
                      TRY(validate_stored_file(file));
                      std::string cleaned = clean_photo_name(name);
                      const Identifier id = new_id();
                      // A bad hash or size has already returned by now, so a caption error is not
                      // reported together with those.
                      store::AttachmentDetails checked = TRY(validate_caption(std::move(details)));
                      store::Attachment photo{
                          .id = id,
                          .organization_id = scope.context().organization_id,
                          .job_id = job_id,
                          .kind = store::AttachmentKind::photo,
                          .original_name = std::move(cleaned),
                          .file = std::move(file),
                          .data = std::move(checked),
                          .meta = new_record_meta(scope.context().at, scope.context().actor_id),
                      };
                      // The row is inserted before its change is recorded, and an error from
                      // either step becomes the result of the action.
                      TRY(store::insert_row(scope.tx(), photo));
                      TRY(scope.record(record_entity_change(EntityType::attachment, photo, ChangeAction::added,
                                                            master_record_detail::change_details(photo))));
                      return photo;
                    });
}

Result<store::Attachment> attachment_update(store::Transaction& tx, const store::OperationContext& context,
                                            const Identifier& operation_id, const Identifier& attachment_id,
                                            std::uint64_t expected_version, store::AttachmentDetails details) {
  const Json request = {{"details", store::data_value<store::Attachment>(details)},
                        {"expected_version", expected_version},
                        {"id", uuid_string(attachment_id)}};
  return run_action(tx, context, operation_id, "attachment.update", request,
                    [&](ActionScope& scope) -> Result<store::Attachment> {
                      // The version is checked before the caption, so an outdated version is
                      // reported even when the new caption is too long as well.
                      store::Attachment stored = TRY(load_at_version<store::Attachment>(
                          scope.tx(), scope.context(), attachment_id, expected_version));
                      // Only the editable part is replaced; job, original name and file reference
                      // stay as stored.
                      stored.data = TRY(validate_caption(std::move(details)));
                      return master_record_detail::write_update(scope, next_version(std::move(stored), scope.context()),
                                                                ChangeAction::updated);
                    });
}

// One action serves both directions: the flag decides between archiving and restoring, and the
// action name comes from the traits.
Result<store::Attachment> attachment_set_archived(store::Transaction& tx, const store::OperationContext& context,
                                                  const Identifier& operation_id, const Identifier& attachment_id,
                                                  std::uint64_t expected_version, bool archived) {
  return set_master_record_archived<store::Attachment>(tx, context, operation_id, attachment_id, expected_version,
                                                       archived);
}

}  // namespace korvanta::core
