/*
 * Removes a kept PDF from the file store after its recording failed; a failed removal is only
 * logged, so the caller still answers the original error.
 */
#include "desktop/commands/body_frame.hpp"

#include <fmt/format.h>

#include "desktop/log.hpp"

namespace korvanta::desktop::body_frame_detail {

void take_back_file(const store::Store& store, const store::GeneratedPdf& kept) {
  if (auto discarded = store::store_discard_generated_pdf(store, kept); !discarded) {
    write_log("ERROR", fmt::format("generated file {} left in the file store: {}", kept.file.sha256,
                                   discarded.error().message()));
  }
}

}  // namespace korvanta::desktop::body_frame_detail
