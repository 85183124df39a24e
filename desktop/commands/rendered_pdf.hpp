#pragma once
// The renderer as the rows hand it to their frames: a built document to the bytes of its PDF.

#include <string>
#include <utility>

#include "base/error.hpp"
#include "desktop/command_error.hpp"
#include "desktop/commands/body_frame.hpp"
#include "documents/case_document.hpp"
#include "documents/render_pdf.hpp"

namespace korvanta::desktop {

// A render failure is {internal, "pdf_render_failed", the renderer's text}, never logged.
inline CommandResult<std::string> rendered_pdf(const documents::BuiltDocument& built) {
  auto pdf = documents::render_pdf(built.data, built.assets);
  if (!pdf) return std::unexpected(pdf_render_error(pdf.error()));
  return std::move(*pdf);
}

// A builder's refusal is mapped as the frames map it, before anything is rendered.
inline CommandResult<std::string> rendered_pdf(Result<documents::BuiltDocument> built) {
  const documents::BuiltDocument document = TRY(mapped(std::move(built)));
  return rendered_pdf(document);
}

}  // namespace korvanta::desktop
