// Compiled by CTest only, never linked: an enumeration turns into JSON by its keys, and one whose
// keys are not in sight must not compile rather than be written as its number.
#include <array>
#include <string_view>

#include "base/json.hpp"
#ifdef WITH_KEYS
#include "store/records/enum_keys_json.hpp"
#endif

namespace probe {
enum class Shade : unsigned char { light, dark };
#ifdef WITH_KEYS
inline constexpr std::array<std::string_view, 2> kShadeKeys{"light", "dark"};
#endif
}  // namespace probe

#ifdef WITH_KEYS
template <>
struct korvanta::store::EnumKeys<probe::Shade> {
  static constexpr const auto& keys = probe::kShadeKeys;
};
static_assert(korvanta::store::KeyedEnum<probe::Shade>);
#endif

korvanta::OrderedJson shade_json() { return korvanta::OrderedJson(probe::Shade::dark); }
