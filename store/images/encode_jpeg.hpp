// JPEG encoding of RGB pixels with libjpeg-turbo: baseline, 4:2:0, the given quality.
#pragma once

#include <string>

#include "base/expected.hpp"
#include "store/images/image.hpp"

namespace korvanta::store::images {

// The JPEG bytes, or the encoder's own error text. An RGBA image is refused: flatten it first.
Expected<std::string, std::string> encode_jpeg(const Image& rgb, int quality);

}  // namespace korvanta::store::images
