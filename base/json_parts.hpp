// What the files of the JSON layer share (json_messages.cpp, json_writer.cpp, json_text_reader.cpp,
// json_value_reader.cpp); nothing outside them includes it.
#pragma once

#include <cmath>
#include <string>

#include "base/json.hpp"

namespace korvanta::json_parts {

// Whether the compact text of a value in memory is null: a non-finite number is written so.
inline bool null_in_text(const Json& value) {
  return value.is_null() || value.is_discarded() ||
         (value.is_number_float() && !std::isfinite(value.get<double>()));
}

// The UTF-8 bytes of one code point.
inline void append_utf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

}  // namespace korvanta::json_parts
