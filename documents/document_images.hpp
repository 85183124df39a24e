// The images a record names, resolved against the assets handed over with it and prepared for
// cairo: a JPEG goes into the PDF as its own JPEG stream, turned upright by its orientation on the
// page; PNG (with its alpha) and WebP are decoded upright and embedded as pixels.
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

class DocumentImages {
 public:
  explicit DocumentImages(std::span<const DocumentAsset> assets) : assets_(assets) {}
  ~DocumentImages();
  DocumentImages(const DocumentImages&) = delete;
  DocumentImages& operator=(const DocumentImages&) = delete;

  // Finds and decodes the image at `path` (once per path); the reason when there is none or it
  // does not decode.
  std::optional<std::string> add(std::string_view path);
  // A path `add` accepted.
  std::optional<ImageRef> find(std::string_view path) const;
  void paint(cairo_t* cr, const ImageDraw& draw) const;

 private:
  struct Prepared {
    std::string path;
    cairo_surface_t* surface = nullptr;
    double upright_width = 0, upright_height = 0;
    cairo_matrix_t stored_to_upright{};
  };

  std::span<const DocumentAsset> assets_;
  std::vector<Prepared> images_;
  std::vector<std::pair<std::string, std::string>> refused_;  // path, reason
};

}  // namespace korvanta::documents
