// JPEG encoding of RGB pixels with libjpeg-turbo: baseline, 4:2:0, the given quality.
#pragma once

#include <string>

#include "base/system_failure.hpp"
#include "store/images/image.hpp"

namespace korvanta::store::images {

// The JPEG bytes, or libjpeg's failure in its own words. An RGBA image is refused: flatten it first.
SystemResult<std::string> encode_jpeg(const Image& rgb, int quality);

}  // namespace korvanta::store::images
