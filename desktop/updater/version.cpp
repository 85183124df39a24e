/*
 * Splits a version text at its dots into 64-bit numbers and orders two versions by the first
 * number that differs.
 */
#include "desktop/updater/version.hpp"

#include <algorithm>
#include <charconv>

namespace korvanta::desktop::updater {

std::optional<Version> Version::parse(std::string_view text) {
  Version version;
  std::size_t start = 0;
  for (;;) {
    const std::size_t dot = text.find('.', start);
    const std::string_view part = text.substr(start, dot == std::string_view::npos ? text.npos : dot - start);
    // An empty part covers "", ".5", "0..5" and "0.5." alike: after a final dot, start equals the
    // length and substr gives an empty view.
    if (part.empty() || part.find_first_not_of("0123456789") != std::string_view::npos) return std::nullopt;
    std::uint64_t number = 0;
    auto [end, ec] = std::from_chars(part.data(), part.data() + part.size(), number);
    // Digits alone can still overflow, which from_chars reports through ec.
    if (ec != std::errc() || end != part.data() + part.size()) return std::nullopt;
    version.numbers_.push_back(number);
    if (dot == std::string_view::npos) return version;
    start = dot + 1;
  }
}

std::strong_ordering operator<=>(const Version& a, const Version& b) {
  const std::size_t n = std::max(a.numbers_.size(), b.numbers_.size());
  for (std::size_t i = 0; i < n; ++i) {
    const std::uint64_t x = i < a.numbers_.size() ? a.numbers_[i] : 0;
    const std::uint64_t y = i < b.numbers_.size() ? b.numbers_[i] : 0;
    if (auto order = x <=> y; order != 0) return order;
  }
  return std::strong_ordering::equal;
}

}  // namespace korvanta::desktop::updater
