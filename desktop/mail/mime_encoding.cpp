#include "desktop/mail/mime_encoding.hpp"

#include <fmt/format.h>

#include <algorithm>

#include "base/base64.hpp"
#include "base/utf8.hpp"

namespace korvanta::desktop::mail {

namespace {

constexpr std::size_t line_limit = 78;
// Lines that hold encoded words are kept to 76 octets.
constexpr std::size_t header_line_limit = 76;
// Quoted-printable lines hold 76 characters, the "=" of a soft break included.
constexpr std::size_t qp_line_limit = 76;
// 36 bytes give 48 base64 characters: a word of 60, so "Subject: " and one word fit in 76.
constexpr std::size_t word_bytes = 36;

constexpr char hex_digits[] = "0123456789ABCDEF";

std::span<const std::uint8_t> as_bytes(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

void append_hex(std::string& out, unsigned char byte) {
  out.push_back(hex_digits[byte >> 4]);
  out.push_back(hex_digits[byte & 0x0F]);
}

// RFC 2231 attribute-char: what stands in an extended value without a percent sign.
bool is_attribute_char(unsigned char c) {
  if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) return true;
  return std::string_view("!#$&+-.^_`|~").find(static_cast<char>(c)) != std::string_view::npos;
}

}  // namespace

bool is_printable_ascii(std::string_view text) {
  return std::ranges::all_of(text, [](char c) { return c >= 0x20 && c <= 0x7E; });
}

std::string encoded_words(std::string_view text) {
  std::string out;
  std::size_t at = 0;
  while (at < text.size()) {
    // A word ends between characters, and holds at least one byte however long its character.
    const std::size_t end = std::max(at + 1, character_start(text, std::min(text.size(), at + word_bytes)));
    if (!out.empty()) out.push_back(' ');
    out.append("=?utf-8?B?").append(encode_base64(as_bytes(text.substr(at, end - at)))).append("?=");
    at = end;
  }
  return out;
}

std::string fold_header(std::string_view name, std::string_view value) {
  std::string out;
  std::size_t line = name.size() + 2;
  std::size_t at = 0;
  while (at < value.size()) {
    // A piece runs from a blank (or the start) to the next blank; folding happens before a
    // piece's blank, and only before one that carries more than blanks.
    std::size_t next = value.find(' ', at + 1);
    if (next == std::string_view::npos) next = value.size();
    const std::string_view piece = value.substr(at, next - at);
    const bool foldable = at > 0 && piece.find_first_not_of(' ') != std::string_view::npos;
    if (foldable && line + piece.size() > header_line_limit) {
      out.append(crlf);
      line = 0;
    }
    out.append(piece);
    line += piece.size();
    at = next;
  }
  return out;
}

std::string crlf_lines(std::string_view text) {
  std::string out;
  out.reserve(text.size() + text.size() / 32);
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\r') {
      out.append(crlf);
      if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else if (c == '\n') {
      out.append(crlf);
    } else {
      out.push_back(c);
    }
  }
  return out;
}

std::string quoted_printable(std::string_view text) {
  std::string out;
  out.reserve(text.size() + text.size() / 8);
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = text.find(crlf, start);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view line = text.substr(start, end - start);
    std::size_t column = 0;
    for (std::size_t i = 0; i < line.size(); ++i) {
      const auto c = static_cast<unsigned char>(line[i]);
      const bool last = i + 1 == line.size();
      // Blanks and tabs stand as they are except at the end of a line, where transports may
      // strip them.
      const bool literal = (c >= 33 && c <= 126 && c != '=') || ((c == ' ' || c == '\t') && !last);
      const std::size_t width = literal ? 1 : 3;
      // Room for the unit and, unless it ends the line, the "=" of a soft break after it.
      if (column + width > qp_line_limit - (last ? 0 : 1)) {
        out.append("=\r\n");
        column = 0;
      }
      if (literal) {
        out.push_back(static_cast<char>(c));
      } else {
        out.push_back('=');
        append_hex(out, c);
      }
      column += width;
    }
    if (end == text.size()) break;
    out.append(crlf);
    start = end + crlf.size();
  }
  return out;
}

std::string base64_lines(std::span<const std::uint8_t> bytes) {
  const std::string flat = encode_base64(bytes);
  std::string out;
  out.reserve(flat.size() + flat.size() / 38 + 2);
  for (std::size_t at = 0; at < flat.size(); at += qp_line_limit) {
    if (at > 0) out.append(crlf);
    out.append(flat, at, qp_line_limit);
  }
  return out;
}

std::string header_parameter(std::string_view name, std::string_view value) {
  if (is_printable_ascii(value)) {
    std::string quoted;
    for (char c : value) {
      if (c == '"' || c == '\\') quoted.push_back('\\');
      quoted.push_back(c);
    }
    // " name=\"...\"" on a line of its own.
    if (1 + name.size() + 3 + quoted.size() <= line_limit) return fmt::format(";\r\n {}=\"{}\"", name, quoted);
  }
  std::string encoded = "utf-8''";
  for (char ch : value) {
    const auto c = static_cast<unsigned char>(ch);
    if (is_attribute_char(c)) {
      encoded.push_back(ch);
    } else {
      encoded.push_back('%');
      append_hex(encoded, c);
    }
  }
  if (1 + name.size() + 2 + encoded.size() <= line_limit) return fmt::format(";\r\n {}*={}", name, encoded);
  // Numbered sections, each " name*N*=...;" within the line limit, never cut inside a %XX.
  std::string out;
  std::size_t at = 0;
  for (std::size_t section = 0; at < encoded.size(); ++section) {
    const std::string head = fmt::format(" {}*{}*=", name, section);
    std::size_t end = std::min(encoded.size(), at + (line_limit - head.size() - 1));
    if (end < encoded.size()) {
      if (encoded[end - 1] == '%') end -= 1;
      else if (end >= 2 && encoded[end - 2] == '%') end -= 2;
    }
    out.append(";\r\n").append(head).append(encoded, at, end - at);
    at = end;
  }
  return out;
}

}  // namespace korvanta::desktop::mail
