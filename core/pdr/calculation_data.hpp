// The complete input of one job's damage calculation. A plain value without identity: it lives
// inside the job's calculation record, and its totals are always computed from it, never kept in it.
#pragma once

#include <optional>
#include <vector>

#include "base/decimal.hpp"
#include "base/json.hpp"
#include "base/money.hpp"
#include "core/pdr/estimate_item.hpp"
#include "core/pdr/panel.hpp"
#include "core/pdr/settings.hpp"

namespace korvanta::core::pdr {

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

// JSON. Read from an object (eight keys required; `incidentals` absent gives its defaults, null is
// refused; `rates` absent or null gives none) or from an array of eight to ten values. In text a key
// given twice is refused. Written with every key in declaration order, `rates` only when present.
JsonResult<Incidentals> read_incidentals(JsonReader& in);
JsonResult<CalculationData> read_calculation_data(JsonReader& in);
JsonResult<Incidentals> parse_incidentals(std::string_view text);
JsonResult<Incidentals> parse_incidentals(const Json& value);
JsonResult<CalculationData> parse_calculation_data(std::string_view text);
JsonResult<CalculationData> parse_calculation_data(const Json& value);
OrderedJson write_incidentals(const Incidentals& incidentals);
OrderedJson write_calculation_data(const CalculationData& data);

}  // namespace korvanta::core::pdr

namespace korvanta {
template <>
struct JsonRead<core::pdr::Incidentals> {
  static JsonResult<core::pdr::Incidentals> read(JsonReader& in) { return core::pdr::read_incidentals(in); }
};
template <>
struct JsonRead<core::pdr::CalculationData> {
  static JsonResult<core::pdr::CalculationData> read(JsonReader& in) { return core::pdr::read_calculation_data(in); }
};
}  // namespace korvanta
