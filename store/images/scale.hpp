// Area-averaging ("box") resampling: every output pixel is the mean of the source area it covers,
// source pixels cut by the area's edge counting by the share they lie inside. Enlarging uses the
// same rule, so it keeps hard edges between source pixels apart from a one-pixel blend.
#pragma once

#include "store/images/decode.hpp"
#include "store/images/image.hpp"

namespace korvanta::store::images {

// Both sides at least 1. The layout is kept; channels are averaged each on its own.
Image scale_box(const Image& source, Size target);

}  // namespace korvanta::store::images
