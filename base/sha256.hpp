// SHA-256 over a byte string, written as 64 lowercase hex digits: the form in which the system
// stores content addresses, document hashes and migration checksums.
#pragma once

#include <string>
#include <string_view>

namespace korvanta {

std::string sha256_hex(std::string_view bytes);

}  // namespace korvanta
