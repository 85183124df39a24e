// A setting as its reads answer it: the value in force and the version of its stored row, none
// while nothing is stored (the value is then the setting's default). The update commands take
// that version back as their expected version.
#pragma once

#include <cstdint>
#include <optional>

namespace korvanta::core {

template <class T>
struct VersionedValue {
  T value;
  std::optional<std::uint64_t> version;
};

}  // namespace korvanta::core
