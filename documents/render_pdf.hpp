// Renders a document record with its images to the bytes of a PDF file: A4 pages laid out by the
// page design (page_layout.hpp), set in the embedded fonts only, with the record's title and the
// issuer's name as metadata and no creation date, so the same record and images always give the
// same bytes. Writes nothing but the cache of fonts and printed logos, takes no lock of its own,
// and may run on several threads at once.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "base/expected.hpp"
#include "documents/document_data.hpp"

namespace korvanta::documents {

// An image handed over beside the record, found by the path the record names it by
// (/img/logo.png, /img/photo-3.jpg). The format is told by the bytes (JPEG, PNG or WebP), never by
// the path.
struct DocumentAsset {
  std::string path;
  std::string bytes;
};

enum class RenderErrorKind : std::uint8_t {
  serialization,  // "document data could not be serialized: "
  layout,         // "document layout failed: "
  pdf_export,     // "PDF export failed: "
};

struct RenderError {
  RenderErrorKind kind = RenderErrorKind::layout;
  std::string text;  // the findings, joined by "; "

  std::string message() const;
  friend bool operator==(const RenderError&, const RenderError&) = default;
};

// Refuses, with every finding at once: an image path no asset carries, an image that does not
// decode, a bar whose share is not finite. Of two assets with one path the first counts; the path
// "/data.json" never names an image.
Expected<std::string, RenderError> render_pdf(const DocumentData& data, std::span<const DocumentAsset> assets);

}  // namespace korvanta::documents
