// The letterhead logo at its printed size, kept on the computer's disk: a large logo is decoded to
// the pixels its box on the page takes once, and every document after, in this process or the next,
// prints those very pixels instead of decoding the logo's file again.
//
// The pixels lie in the "logos" folder of the application cache folder, beside the document fonts,
// in a file named by the SHA-256 of the logo's file and the box they were made for:
// logos/<sha256>-<width>x<height>.pixels. A stored logo never changes under its hash, so a file
// there stays right for as long as it exists. The cache is only an optimisation: a file that is
// missing, cannot be read, is no regular file, or does not hold what its own header and checksum
// say is made again, and one that cannot be written leaves the document as it was.
#pragma once

#include <optional>
#include <string_view>

#include "store/images/decode.hpp"
#include "store/images/image.hpp"

namespace korvanta::documents {

// The kept pixels of the logo with this hash, made for `box`: no wider and no higher than it.
std::optional<store::images::Image> find_printed_logo(std::string_view sha256, store::images::Size box);

// Keeps the pixels for find_printed_logo, written under a temporary name and renamed into place,
// so a reader never finds half of them. A failure is ignored.
void keep_printed_logo(std::string_view sha256, store::images::Size box, const store::images::Image& image);

}  // namespace korvanta::documents
