/*
 * Reads and writes the price settings and the rates nested in them as JSON. Both directions list
 * the keys by hand, so a new member has to be added to the reader and to the writer, or it is lost
 * on the way through.
 */
#include "core/pdr/settings.hpp"

#include "base/decimal_json.hpp"

namespace korvanta::core::pdr {

JsonResult<LabourUnit> read_labour_unit(JsonReader& in) { return read_json_enum<LabourUnit>(in, kLabourUnitKeys); }

// Each rate is a defaulted field, so an object that names only some of them, or an empty one,
// still reads.
JsonResult<Rates> read_rates(JsonReader& in) {
  Rates r;
  auto done = in.read_record({"Rates"}, {
                                            json_defaulted_field("general_pdr", r.general_pdr),
                                            json_defaulted_field("labour", r.labour),
                                            json_defaulted_field("paint", r.paint),
                                            json_defaulted_field("paint_material_percent", r.paint_material_percent),
                                            json_defaulted_field("extra_work", r.extra_work),
                                            json_defaulted_field("incidentals", r.incidentals),
                                            json_defaulted_field("rental_car_per_day", r.rental_car_per_day),
                                        });
  if (!done) return std::unexpected(std::move(done).error());
  return r;
}

JsonResult<PdrSettings> read_pdr_settings(JsonReader& in) {
  PdrSettings s;
  // The first five keys are required, while rates may be absent. Settings saved without that key
  // therefore still load, with the default rates.
  auto done = in.read_record(
      {"PdrSettings"}, {
                           json_field("hourly_rate", s.hourly_rate),
                           json_field("labour_unit", s.labour_unit),
                           json_field("aluminium_surcharge_percent", s.aluminium_surcharge_percent),
                           json_field("adhesive_surcharge_percent", s.adhesive_surcharge_percent),
                           json_field("consumables_percent", s.consumables_percent),
                           json_defaulted_field("rates", s.rates),
                       });
  if (!done) return std::unexpected(std::move(done).error());
  return s;
}

OrderedJson write_rates(const Rates& rates) {
  OrderedJson json = OrderedJson::object();
  json["general_pdr"] = rates.general_pdr;
  json["labour"] = rates.labour;
  json["paint"] = rates.paint;
  json["paint_material_percent"] = rates.paint_material_percent;
  json["extra_work"] = rates.extra_work;
  json["incidentals"] = rates.incidentals;
  json["rental_car_per_day"] = rates.rental_car_per_day;
  return json;
}

OrderedJson write_pdr_settings(const PdrSettings& settings) {
  OrderedJson json = OrderedJson::object();
  json["hourly_rate"] = settings.hourly_rate;
  // The unit is written as its key text, not as the enumerator's number, to match what
  // read_labour_unit looks up.
  json["labour_unit"] = labour_unit_key(settings.labour_unit);
  json["aluminium_surcharge_percent"] = settings.aluminium_surcharge_percent;
  json["adhesive_surcharge_percent"] = settings.adhesive_surcharge_percent;
  json["consumables_percent"] = settings.consumables_percent;
  // Written without a condition: settings that were read without rates gain the key the next time
  // they are written.
  json["rates"] = write_rates(settings.rates);
  return json;
}

}  // namespace korvanta::core::pdr
