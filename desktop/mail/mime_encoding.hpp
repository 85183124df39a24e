// The encodings a mail reader undoes: encoded words in header fields (RFC 2047), quoted-printable
// and base64 bodies (RFC 2045), and parameter values in the extended form (RFC 2231). Every
// function answers printable ASCII, its lines joined by CRLF (and a blank, inside a header
// field), so nothing from the data can end a header field or start a new one.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace korvanta::desktop::mail {

inline constexpr std::string_view crlf = "\r\n";

// Every byte from 0x20 (blank) to 0x7E.
bool is_printable_ascii(std::string_view text);

// UTF-8 text as "=?utf-8?B?...?=" words of at most 60 characters, cut only between characters,
// joined by blanks (where fold_header may fold).
std::string encoded_words(std::string_view text);

// The value of a header field after "Name: ", folded before blanks so that lines stay within 76
// octets where the value allows it. The value is printable ASCII.
std::string fold_header(std::string_view name, std::string_view value);

// The text with every line break (CRLF, a lone CR or a lone LF) written as CRLF.
std::string crlf_lines(std::string_view text);

// Quoted-printable of text whose lines end in CRLF: the breaks stay hard breaks, soft breaks keep
// every line within 76 octets.
std::string quoted_printable(std::string_view text);

// Base64 in lines of 76 characters joined by CRLF (no CRLF after the last).
std::string base64_lines(std::span<const std::uint8_t> bytes);

// "; name=\"value\"" for short printable ASCII, else the extended form name*=utf-8''%XX...,
// split into numbered sections name*0*=, name*1*= ... on lines of their own when it is long.
std::string header_parameter(std::string_view name, std::string_view value);

}  // namespace korvanta::desktop::mail
