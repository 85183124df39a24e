/*
 * Tidies a calculation's texts and quantities, then checks it and the PDR settings against fixed
 * limits. Each check appends to one shared FieldErrors list and carries on, so a caller gets all
 * findings together. Percentages and rates go through the same helpers for settings and for
 * calculations, which keeps both under one rule. Normalising has to come first, because the
 * emptiness, length and scale checks on items judge the tidied values.
 */
#include "core/pdr/calculation_rules.hpp"

#include <algorithm>
#include <string_view>
#include <utility>

#include "base/utf8.hpp"

namespace korvanta::core::pdr {

namespace {

constexpr std::size_t kMaxItems = 500;
constexpr std::size_t kMaxTextChars = 500;
constexpr std::size_t kMaxCodeChars = 50;

// Both ends count: 0 and 100 pass, 100.01 and -1 do not.
bool is_percentage(const Decimal& value) {
  static const Decimal hundred = Decimal::from_i64(100);
  return !value.is_negative() && value <= hundred;
}

// Not negative, and no more digits after the point than allowed, as given.
bool is_plain_quantity(const Decimal& value, std::uint32_t max_scale) {
  // With max_scale 2, 1.25 passes and 1.250 does not, because its scale is 3 and nothing strips
  // the zero here.
  return !value.is_negative() && value.scale() <= max_scale;
}

// Holds references to the caller's percentages, so it must not outlive the settings or calculation
// it was built from.
struct SettingsFields {
  Money hourly_rate;
  const Decimal& aluminium_surcharge_percent;
  const Decimal& adhesive_surcharge_percent;
  const Decimal& consumables_percent;
};

void validate_settings_fields(const SettingsFields& s, FieldErrors& errors) {
  push_field_error_if(errors, s.hourly_rate < 0, "hourly_rate", "must_not_be_negative");
  push_field_error_if(errors, !is_percentage(s.aluminium_surcharge_percent), "aluminium_surcharge_percent",
                      "out_of_range");
  push_field_error_if(errors, !is_percentage(s.adhesive_surcharge_percent), "adhesive_surcharge_percent",
                      "out_of_range");
  push_field_error_if(errors, !is_percentage(s.consumables_percent), "consumables_percent", "out_of_range");
}

// A description of blanks only becomes empty here and is then reported as required, while a blank
// code or catalog_ref becomes none and passes.
void normalise(store::CalculationData& data) {
  for (auto& entry : data.panels) entry.note = trim_optional(std::move(entry.note));
  for (auto& item : data.items) {
    item.description = std::string(trim_unicode(item.description));
    item.code = trim_optional(std::move(item.code));
    item.catalog_ref = trim_optional(std::move(item.catalog_ref));
    item.quantity = item.quantity.normalized();
  }
}

void validate_panels(const std::vector<store::PanelEntry>& panels, FieldErrors& errors) {
  std::array<bool, store::kPanelCount> seen{};
  for (const auto& entry : panels) {
    // A reference into the table, so setting it below marks the panel for later entries. A panel
    // listed three times is reported at its second and third entry.
    bool& earlier = seen[static_cast<std::size_t>(entry.panel)];
    push_field_error_if(errors, earlier, "panels", "duplicate");
    earlier = true;
    // Only the chosen pricing is checked: labour units with at most two decimals, or a fixed price
    // of zero or more.
    if (const auto* labour = std::get_if<store::PanelPricing::Labour>(&entry.pricing.choice)) {
      push_field_error_if(errors, !is_plain_quantity(labour->units, 2), "panels.units", "invalid");
    } else if (std::get<store::PanelPricing::Price>(entry.pricing.choice).amount < 0) {
      push_field_error(errors, "panels.price", "must_not_be_negative");
    }
    push_field_error_if(errors, entry.note && char_count(*entry.note) > kMaxTextChars, "panels.note", "too_long");
  }
}

void validate_items(const std::vector<store::EstimateItem>& items, FieldErrors& errors) {
  for (const auto& item : items) {
    push_field_error_if(errors, item.description.empty(), "items.description", "required");
    push_field_error_if(errors, char_count(item.description) > kMaxTextChars, "items.description", "too_long");
    push_field_error_if(errors, item.code && char_count(*item.code) > kMaxCodeChars, "items.code", "too_long");
    // The quantity is normalised already, so its scale counts only significant places.
    push_field_error_if(errors, item.quantity <= Decimal() || item.quantity.scale() > 4, "items.quantity",
                        "must_be_positive");
    push_field_error_if(errors, item.unit_price < 0, "items.unit_price", "must_not_be_negative");
    push_field_error_if(errors, item.paint_kind && item.section != store::ItemSection::paint, "items.paint_kind", "invalid");
    push_field_error_if(errors, item.rate && !section_allows_rate(item.section, *item.rate), "items.rate", "invalid");
  }
}

}  // namespace

void validate_rates(const store::Rates& rates, FieldErrors& errors) {
  const std::pair<std::string_view, Money> amounts[] = {
      {"rates.general_pdr", rates.general_pdr}, {"rates.labour", rates.labour},
      {"rates.paint", rates.paint},             {"rates.extra_work", rates.extra_work},
      {"rates.incidentals", rates.incidentals}, {"rates.rental_car_per_day", rates.rental_car_per_day},
  };
  for (const auto& [field, amount] : amounts) {
    push_field_error_if(errors, amount < 0, field, "must_not_be_negative");
  }
  push_field_error_if(errors, !is_percentage(rates.paint_material_percent), "rates.paint_material_percent",
                      "out_of_range");
}

FieldErrors validate_pdr_settings(const store::PdrSettings& settings) {
  FieldErrors errors;
  validate_settings_fields({settings.hourly_rate, settings.aluminium_surcharge_percent,
                            settings.adhesive_surcharge_percent, settings.consumables_percent},
                           errors);
  validate_rates(settings.rates, errors);
  return errors;
}

// Taken by value because normalise rewrites it, so callers must go on with the returned value, not
// the one they passed in.
Result<store::CalculationData> validate_calculation_data(store::CalculationData data) {
  normalise(data);
  FieldErrors errors;
  validate_settings_fields(
      {data.hourly_rate, data.aluminium_surcharge_percent, data.adhesive_surcharge_percent, data.consumables_percent},
      errors);
  validate_panels(data.panels, errors);
  validate_items(data.items, errors);
  if (data.rates) validate_rates(*data.rates, errors);
  // Counted after the item checks, so this finding follows those of the single items; exactly 500
  // items pass.
  push_field_error_if(errors, data.items.size() > kMaxItems, "items", "too_many");
  const store::Incidentals& inc = data.incidentals;
  push_field_error_if(errors, !is_plain_quantity(inc.cavity_labour_hours, 2), "incidentals.cavity_labour_hours",
                      "invalid");
  push_field_error_if(errors, inc.cavity_material < 0 || inc.adhesive_material < 0, "incidentals",
                      "must_not_be_negative");
  push_field_error_if(errors, !is_plain_quantity(inc.rental_days, 1), "incidentals.rental_days", "invalid");
  // Leaves with every finding if there is one, so the return below is reached only by valid data.
  TRY(into_validation_result(std::move(errors)));
  return data;
}

}  // namespace korvanta::core::pdr
