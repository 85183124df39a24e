// Compiled by CTest only, never linked: a key table's length is its enumeration's, so a key left
// out (an enumerator added without one) or a key given twice does not compile.
#include <cstdint>

#include "base/enum_table.hpp"
#include "store/records/enum_keys.hpp"

namespace probe {
enum class Finish : std::uint8_t { matt, gloss, metallic, aw10 };

#if defined(KEY_MISSING)
inline constexpr auto kFinishKeys = korvanta::key_table<Finish>("matt", "gloss", "metallic");
#elif defined(KEY_TWICE)
inline constexpr auto kFinishKeys = korvanta::key_table<Finish>("matt", "gloss", "matt", "aw10");
#elif defined(LABEL_MISSING)
inline constexpr auto kFinishLabels = korvanta::text_table<Finish>("Matt", "Glanz", "Metallic");
#else
inline constexpr auto kFinishKeys = korvanta::key_table<Finish>("matt", "gloss", "metallic", "aw10");
inline constexpr auto kFinishLabels = korvanta::text_table<Finish>("Matt", "Glanz", "Glanz", "AW 10");
static_assert(korvanta::enumerator_count<Finish> == 4 && korvanta::all_enumerators<Finish>[3] == Finish::aw10);
#endif

#ifdef HAND_TABLE
// A table written by hand, one key short, is refused where its keys are used.
inline constexpr std::array<std::string_view, 3> kShortKeys{"matt", "gloss", "metallic"};
#endif
}  // namespace probe

#ifdef HAND_TABLE
template <>
struct korvanta::store::EnumKeys<probe::Finish> {
  static constexpr const auto& keys = probe::kShortKeys;
};
static_assert(korvanta::store::key_of(probe::Finish::matt) == "matt");
#endif
