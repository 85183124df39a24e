#include "core/pdr/totals.hpp"
#include "core/pdr/totals_json.hpp"

namespace korvanta::core::pdr {

OrderedJson write_calculation_totals(const CalculationTotals& totals) {
  OrderedJson lines = OrderedJson::array();
  for (const auto& line : totals.panel_lines) {
    OrderedJson entry = OrderedJson::object();
    entry["panel"] = panel_key(line.panel);
    entry["base"] = line.base;
    entry["surcharge"] = line.surcharge;
    entry["total"] = line.total;
    lines.push_back(std::move(entry));
  }
  OrderedJson json = OrderedJson::object();
  json["panel_lines"] = std::move(lines);
  json["item_totals"] = totals.item_totals;
  json["dent_removal"] = totals.dent_removal;
  json["labour"] = totals.labour;
  json["paint"] = totals.paint;
  json["parts"] = totals.parts;
  json["consumables"] = totals.consumables;
  json["cavity_labour"] = totals.cavity_labour;
  json["paint_material"] = totals.paint_material;
  json["rental_car"] = totals.rental_car;
  json["extras"] = totals.extras;
  json["net_total"] = totals.net_total;
  return json;
}

}  // namespace korvanta::core::pdr
