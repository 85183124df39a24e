// Where each format keeps its EXIF block, and the orientation tag inside it.
#pragma once

#include <string_view>

#include "store/images/image.hpp"
#include "store/images/media_type.hpp"

namespace korvanta::store::images {

// The orientation of an EXIF block: a TIFF structure, with or without the "Exif\0\0" header that
// JPEG puts before it. Upright when the block is short, malformed or has no valid tag.
Orientation exif_orientation(std::string_view exif);

// The orientation stored in an image file: the first "Exif" APP1 segment of a JPEG (before its
// first scan), the eXIf chunk of a PNG (wherever it stands), the EXIF chunk of a WebP. Upright
// when there is none; the walk never reads past the bytes given.
Orientation read_orientation(std::string_view bytes, MediaType type);

}  // namespace korvanta::store::images
