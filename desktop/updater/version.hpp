// Release versions as the update service names them: numbers separated by dots ("0.4.0",
// "0.10.0"), compared number by number, so 0.10.0 is newer than 0.9.9.
#pragma once

#include <compare>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace korvanta::desktop::updater {

class Version {
 public:
  // One or more decimal numbers joined by single dots, nothing else (no "v", no suffix).
  static std::optional<Version> parse(std::string_view text);

  // Missing trailing numbers count as 0: 1.2 equals 1.2.0.
  friend std::strong_ordering operator<=>(const Version& a, const Version& b);
  friend bool operator==(const Version& a, const Version& b) { return (a <=> b) == 0; }

 private:
  std::vector<std::uint64_t> numbers_;
};

}  // namespace korvanta::desktop::updater
