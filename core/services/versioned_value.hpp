// A setting as its reads answer it: the value in force and the version of its stored row, none
// while nothing is stored (the value is then the setting's default). The update commands take
// that version back as their expected version.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace korvanta::core {

template <class T>
struct VersionedValue {
  T value;
  std::optional<std::uint64_t> version;
};

// A member's name as a template argument.
template <std::size_t N>
struct MemberName {
  char text[N]{};
  constexpr MemberName(const char (&name)[N]) { std::copy_n(name, N, text); }  // NOLINT: made from its literal
  constexpr std::string_view view() const { return {text, N - 1}; }
};

// The answer of a setting's read: the value under `Key` beside the version of its stored row, null
// before the first save. Each setting names its answer once; the text and the shape the front end
// is held against both follow from it (versioned_value_json.hpp).
template <MemberName Key, class T>
struct SettingAnswer {
  using Value = T;
  static constexpr std::string_view key = Key.view();
};

// The answer of a setting whose read is null while none is stored; once stored it has a version.
template <MemberName Key, class T>
struct StoredSettingAnswer {
  using Value = T;
  static constexpr std::string_view key = Key.view();
};

}  // namespace korvanta::core
