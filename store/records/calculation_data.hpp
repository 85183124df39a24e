// The complete input of one job's damage calculation. A plain value without identity: it lives
// inside the job's calculation record, and its totals are always computed from it, never kept in it.
#pragma once

#include <optional>
#include <vector>

#include "base/decimal.hpp"
#include "base/money.hpp"
#include "store/records/estimate_item.hpp"
#include "store/records/field_table.hpp"
#include "store/records/panel_entry.hpp"
#include "store/records/rates.hpp"

namespace korvanta::store {

// Default-constructed: every incidental off or zero, which is also what absent JSON keys read as.
struct Incidentals {
  bool cavity_labour_enabled = false;
  // Hours, whatever the labour unit.
  Decimal cavity_labour_hours{};
  // Charged whenever above zero, whether or not cavity labour is enabled.
  Money cavity_material = 0;
  Money adhesive_material = 0;
  Decimal rental_days{};
  // Documents show one line per incidental (true) or one summed line (false); totals are the same.
  bool itemize_on_documents = false;
};

struct CalculationData {
  LabourUnit labour_unit = LabourUnit::hours;
  Money hourly_rate = 0;
  Decimal aluminium_surcharge_percent{};
  Decimal adhesive_surcharge_percent{};
  Decimal consumables_percent{};
  bool apply_consumables = false;
  std::vector<PanelEntry> panels{};
  std::vector<EstimateItem> items{};
  Incidentals incidentals{};
  // None for calculations made before rates existed: every rate then prices at zero, except
  // cavity labour, which falls back to `hourly_rate`.
  std::optional<Rates> rates{};
};

// JSON (field lists). Read from an object (eight keys required; `incidentals` absent gives its
// defaults, null is refused; `rates` absent or null gives none) or from an array of eight to ten
// values. In text a key given twice is refused. Written with every key in list order, `rates`
// only when present. Incidentals: every key may be absent (its default).
template <>
struct RecordFields<Incidentals> {
  using V = Incidentals;
  static constexpr std::string_view name = "Incidentals";
  static constexpr std::tuple fields{
      defaulted_member_field<&V::cavity_labour_enabled>("cavity_labour_enabled"),
      defaulted_member_field<&V::cavity_labour_hours>("cavity_labour_hours"),
      defaulted_member_field<&V::cavity_material>("cavity_material"),
      defaulted_member_field<&V::adhesive_material>("adhesive_material"),
      defaulted_member_field<&V::rental_days>("rental_days"),
      defaulted_member_field<&V::itemize_on_documents>("itemize_on_documents"),
  };
};

template <>
struct RecordFields<CalculationData> {
  using V = CalculationData;
  static constexpr std::string_view name = "CalculationData";
  static constexpr std::tuple fields{
      member_field<&V::labour_unit>("labour_unit"),
      member_field<&V::hourly_rate>("hourly_rate"),
      member_field<&V::aluminium_surcharge_percent>("aluminium_surcharge_percent"),
      member_field<&V::adhesive_surcharge_percent>("adhesive_surcharge_percent"),
      member_field<&V::consumables_percent>("consumables_percent"),
      member_field<&V::apply_consumables>("apply_consumables"),
      member_field<&V::panels>("panels"),
      member_field<&V::items>("items"),
      defaulted_member_field<&V::incidentals>("incidentals"),
      omitted_member_field<&V::rates>("rates"),
  };
};

}  // namespace korvanta::store
