/*
 * Turns a damage calculation and its incidentals into JSON and back. Both parse forms, from text
 * and from an already parsed value, end in the same read function through the JsonRead
 * specialisations, so a field is listed once for reading and once for writing. The readers here
 * check no ranges: negative amounts or a percentage of 120 are left to validate_calculation_data.
 * Panels, items and rates are written by their own functions and nested here.
 */
#include "core/pdr/calculation_data.hpp"

#include "base/decimal_json.hpp"

namespace korvanta::core::pdr {

JsonResult<Incidentals> read_incidentals(JsonReader& in) {
  Incidentals inc;
  // All six fields are defaulted, so an empty object reads as the default Incidentals, with
  // nothing charged.
  auto done = in.read_record({"Incidentals"},
                             {
                                 json_defaulted_field("cavity_labour_enabled", inc.cavity_labour_enabled),
                                 json_defaulted_field("cavity_labour_hours", inc.cavity_labour_hours),
                                 json_defaulted_field("cavity_material", inc.cavity_material),
                                 json_defaulted_field("adhesive_material", inc.adhesive_material),
                                 json_defaulted_field("rental_days", inc.rental_days),
                                 json_defaulted_field("itemize_on_documents", inc.itemize_on_documents),
                             });
  if (!done) return std::unexpected(std::move(done).error());
  return inc;
}

JsonResult<CalculationData> read_calculation_data(JsonReader& in) {
  CalculationData d;
  // The eight json_field entries are required and the two defaulted ones may be missing, which is
  // where an array's eight to ten values come from. An array carries no keys, so its values are
  // matched by position in this list: moving an entry would read existing arrays into the wrong
  // fields.
  auto done = in.read_record(
      {"CalculationData"}, {
                               json_field("labour_unit", d.labour_unit),
                               json_field("hourly_rate", d.hourly_rate),
                               json_field("aluminium_surcharge_percent", d.aluminium_surcharge_percent),
                               json_field("adhesive_surcharge_percent", d.adhesive_surcharge_percent),
                               json_field("consumables_percent", d.consumables_percent),
                               json_field("apply_consumables", d.apply_consumables),
                               json_field("panels", d.panels),
                               json_field("items", d.items),
                               json_defaulted_field("incidentals", d.incidentals),
                               json_defaulted_field("rates", d.rates),
                           });
  if (!done) return std::unexpected(std::move(done).error());
  return d;
}

JsonResult<Incidentals> parse_incidentals(std::string_view text) { return from_json_text<Incidentals>(text); }
JsonResult<Incidentals> parse_incidentals(const Json& value) { return from_json_value<Incidentals>(value); }
JsonResult<CalculationData> parse_calculation_data(std::string_view text) {
  return from_json_text<CalculationData>(text);
}
JsonResult<CalculationData> parse_calculation_data(const Json& value) {
  return from_json_value<CalculationData>(value);
}

OrderedJson write_incidentals(const Incidentals& inc) {
  OrderedJson json = OrderedJson::object();
  json["cavity_labour_enabled"] = inc.cavity_labour_enabled;
  json["cavity_labour_hours"] = inc.cavity_labour_hours;
  json["cavity_material"] = inc.cavity_material;
  json["adhesive_material"] = inc.adhesive_material;
  json["rental_days"] = inc.rental_days;
  json["itemize_on_documents"] = inc.itemize_on_documents;
  return json;
}

OrderedJson write_calculation_data(const CalculationData& data) {
  OrderedJson panels = OrderedJson::array();
  for (const auto& entry : data.panels) panels.push_back(write_panel_entry(entry));
  OrderedJson items = OrderedJson::array();
  for (const auto& item : data.items) items.push_back(write_estimate_item(item));

  OrderedJson json = OrderedJson::object();
  // Written as its key string, not as the enumerator's number.
  json["labour_unit"] = labour_unit_key(data.labour_unit);
  json["hourly_rate"] = data.hourly_rate;
  json["aluminium_surcharge_percent"] = data.aluminium_surcharge_percent;
  json["adhesive_surcharge_percent"] = data.adhesive_surcharge_percent;
  json["consumables_percent"] = data.consumables_percent;
  json["apply_consumables"] = data.apply_consumables;
  json["panels"] = std::move(panels);
  json["items"] = std::move(items);
  json["incidentals"] = write_incidentals(data.incidentals);
  // Left out rather than written as zeros: without rates cavity labour falls back to hourly_rate,
  // and a set of zero rates read back would lose that.
  if (data.rates) json["rates"] = write_rates(*data.rates);
  return json;
}

}  // namespace korvanta::core::pdr
