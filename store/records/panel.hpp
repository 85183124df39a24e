// The 19 body panels on which dents are repaired. Stored by their keys: photos name the panel they
// show, calculations the panels they price.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "base/enum_table.hpp"
#include "store/records/enum_keys.hpp"

namespace korvanta::store {

// Declaration order is the panels' order (photo report sections, the reader's variant list).
enum class Panel : std::uint8_t {
  stossfaenger_vorne,
  motorhaube,
  kotfluegel_vl,
  kotfluegel_vr,
  a_saeule_l,
  a_saeule_r,
  dach,
  dachholm_l,
  dachholm_r,
  tuer_vl,
  tuer_vr,
  tuer_hl,
  tuer_hr,
  schweller_l,
  schweller_r,
  seitenwand_hl,
  seitenwand_hr,
  heckklappe,
  stossfaenger_hinten,
};

inline constexpr std::size_t kPanelCount = enumerator_count<Panel>;

// The keys, in panel order: the text of a panel in JSON and in the database.
inline constexpr auto kPanelKeys = key_table<Panel>(
    "stossfaenger_vorne", "motorhaube",  "kotfluegel_vl", "kotfluegel_vr", "a_saeule_l",
    "a_saeule_r",         "dach",        "dachholm_l",    "dachholm_r",    "tuer_vl",
    "tuer_vr",            "tuer_hl",     "tuer_hr",       "schweller_l",   "schweller_r",
    "seitenwand_hl",      "seitenwand_hr", "heckklappe",  "stossfaenger_hinten");

template <>
struct EnumKeys<Panel> {
  static constexpr const auto& keys = kPanelKeys;
};

constexpr std::string_view panel_key(Panel panel) { return key_of(panel); }

}  // namespace korvanta::store
