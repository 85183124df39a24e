#include "base/error.hpp"

#include <fmt/format.h>

namespace korvanta {

namespace {

template <class... F>
struct Overloaded : F... {
  using F::operator()...;
};

// Decodes one UTF-8 code point at `i`; answers the code point and its length, or length 0 when the
// bytes are not valid UTF-8 (then the text is left as it is from there).
std::pair<char32_t, std::size_t> decode_at(std::string_view s, std::size_t i) {
  auto b = static_cast<unsigned char>(s[i]);
  if (b < 0x80) return {b, 1};
  std::size_t len = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 0;
  if (len == 0 || i + len > s.size()) return {0, 0};
  char32_t cp = b & (0x3F >> (len - 1));
  for (std::size_t k = 1; k < len; ++k) {
    auto c = static_cast<unsigned char>(s[i + k]);
    if ((c & 0xC0) != 0x80) return {0, 0};
    cp = (cp << 6) | (c & 0x3F);
  }
  return {cp, len};
}

// Unicode White_Space property.
bool is_unicode_space(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
         c == 0x3000;
}

}  // namespace

std::string CoreError::message() const {
  return std::visit(
      Overloaded{
          [](const Validation& v) {
            std::string list;
            for (const auto& f : v.fields) {
              if (!list.empty()) list += ", ";
              list += fmt::format("{}: {}", f.field, f.code);
            }
            return "validation failed: " + list;
          },
          [](const NotFound& v) { return fmt::format("{} {} not found", v.entity, v.id); },
          [](const Conflict& v) {
            return fmt::format("{} {} was modified concurrently (expected version {}, current version {})", v.entity,
                               v.id, v.expected, v.current);
          },
          [](const InvalidTransition& v) {
            return fmt::format("job status transition {} -> {} is not allowed", v.from, v.to);
          },
          [](const Rule& v) { return fmt::format("business rule violated: {}", v.code); },
          [](const IdempotencyMismatch& v) {
            return fmt::format("operation {} was already applied with a different request", v.operation_id);
          },
          [](const IncompatibleDatabase& v) { return "incompatible database: " + v.text; },
          [](const CorruptDatabase& v) { return "database integrity check failed: " + v.text; },
          [](const Backup& v) { return "backup error: " + v.text; },
          [](const Storage& v) { return "storage error: " + v.text; },
          [](const Serialization& v) { return "serialization error: " + v.text; },
      },
      value_);
}

Result<void> into_validation_result(FieldErrors errors) {
  if (errors.empty()) return {};
  return std::unexpected(CoreError::validation(std::move(errors)));
}

std::string_view trim_unicode(std::string_view text) {
  std::size_t begin = 0;
  while (begin < text.size()) {
    auto [cp, len] = decode_at(text, begin);
    if (len == 0 || !is_unicode_space(cp)) break;
    begin += len;
  }
  std::size_t end = text.size();
  while (end > begin) {
    // Step back to the start of the last code point.
    std::size_t start = end - 1;
    while (start > begin && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80) --start;
    auto [cp, len] = decode_at(text, start);
    if (len == 0 || start + len != end || !is_unicode_space(cp)) break;
    end = start;
  }
  return text.substr(begin, end - begin);
}

std::optional<std::string> trim_optional(std::optional<std::string> text) {
  if (!text) return std::nullopt;
  auto trimmed = trim_unicode(*text);
  if (trimmed.empty()) return std::nullopt;
  return std::string(trimmed);
}

}  // namespace korvanta
