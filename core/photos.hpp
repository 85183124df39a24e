// The three write actions on photos, inside the caller's write transaction under the operation
// frame. None of them touches the file's bytes: the file store holds them before a photo is
// registered.
//
//   action                      change                  details of the change
//   attachment.register_photo   "added"                 {job_id, sha256}
//   attachment.update           "updated"               {job_id, sha256}
//   attachment.set_archived     "archived"/"restored"   {job_id, sha256}
//
// A photo can be added to any job of the organization, archived, finished or cancelled alike, and
// changed or archived whatever its own state; only the version must be the stored one.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "base/error.hpp"
#include "base/identifier.hpp"
#include "store/records/attachment.hpp"
#include "store/transaction.hpp"
#include "store/workspace.hpp"

namespace korvanta::core {

inline constexpr std::size_t max_photo_name_chars = 200;
inline constexpr std::size_t max_caption_chars = 500;

// The name a photo keeps: the text after the last "/" or "\", control characters dropped, the
// first 200 of the remaining characters, blanks kept; "foto" when nothing is left.
std::string clean_photo_name(std::string_view name);

// The caption trimmed (absent when empty); more than 500 characters is the field error
// caption/too_long. The panel is taken as it is.
Result<store::AttachmentDetails> validate_caption(store::AttachmentDetails details);

// `name` is the file name as the caller got it and `details` as received: both are cleaned here,
// after the job is found and the file's hash (64 hex digits, either case) and size (1 ..= 40 MiB)
// are checked (sha256/invalid, size_bytes/out_of_range, both when both fail).
Result<store::Attachment> attachment_register_photo(store::Transaction& tx, const store::OperationContext& context,
                                                    const Identifier& operation_id, const Identifier& job_id,
                                                    std::string name, store::StoredFile file,
                                                    store::AttachmentDetails details);

// Panel and caption replaced (an absent one cleared); the archive state kept.
Result<store::Attachment> attachment_update(store::Transaction& tx, const store::OperationContext& context,
                                            const Identifier& operation_id, const Identifier& attachment_id,
                                            std::uint64_t expected_version, store::AttachmentDetails details);

Result<store::Attachment> attachment_set_archived(store::Transaction& tx, const store::OperationContext& context,
                                                  const Identifier& operation_id, const Identifier& attachment_id,
                                                  std::uint64_t expected_version, bool archived);

}  // namespace korvanta::core
