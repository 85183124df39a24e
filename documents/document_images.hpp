// The images a record names, resolved against the assets handed over with it and prepared for
// cairo: a JPEG goes into the PDF as its own JPEG stream, turned upright by its orientation on the
// page; PNG (with its alpha) and WebP are decoded upright and embedded as pixels.
//
// The letterhead logo is decoded no larger than it is printed, at kLogoDpi over its box on the
// page: a large one is scaled down as it is read (and then embedded as pixels, a JPEG too). The
// decoded logo is kept for the process under its content's SHA-256, so that the next document
// does not decode it again, and the pixels of a large one in the cache folder (logo_cache.hpp), so
// that no later process does either: a logo of any accepted size costs a document about what a
// small one does, also the first document after the program starts.
#pragma once

#include <cairo.h>

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "documents/page_layout.hpp"
#include "documents/render_pdf.hpp"

namespace korvanta::documents {

inline constexpr double kLogoDpi = 300;

// Decodes the logo as a document prints it and keeps it (above), so that not even the next
// document pays for it: for the moment a logo is chosen. A logo that does not decode is left to
// the documents, which report it.
void prepare_logo(const std::string& bytes);

// Forgets the logos decoded in this process, as a process starts without them: for the tests and
// benchmarks of the first document after a start.
void forget_decoded_logos();

class DocumentImages {
 public:
  explicit DocumentImages(std::span<const DocumentAsset> assets) : assets_(assets) {}
  ~DocumentImages();
  DocumentImages(const DocumentImages&) = delete;
  DocumentImages& operator=(const DocumentImages&) = delete;

  // Finds and decodes the image at `path` (once per path); the reason when there is none or it
  // does not decode.
  std::optional<std::string> add(std::string_view path);
  // The same for the letterhead logo (see above).
  std::optional<std::string> add_logo(std::string_view path);
  // A path `add` or `add_logo` accepted.
  std::optional<ImageRef> find(std::string_view path) const;
  void paint(cairo_t* cr, const ImageDraw& draw) const;

 private:
  struct Prepared {
    std::string path;
    cairo_surface_t* surface = nullptr;
    double width = 0, height = 0;                  // the image's upright sides, for the layout
    double surface_width = 0, surface_height = 0;  // the surface's, turned upright
    cairo_matrix_t stored_to_upright{};
  };

  std::optional<std::string> add(std::string_view path, bool logo);

  std::span<const DocumentAsset> assets_;
  std::vector<Prepared> images_;
  std::vector<std::pair<std::string, std::string>> refused_;  // path, reason
};

}  // namespace korvanta::documents
