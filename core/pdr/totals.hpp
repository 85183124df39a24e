// The damage calculation: prices a calculation to whole cents. Every product or quotient of a
// decimal and an amount is exact and rounded once, halves away from zero; every sum is a checked
// 64-bit addition in a fixed order. Any value out of range fails the whole calculation with the
// rule "amount_out_of_range"; there is no partial result.
#pragma once

#include <string_view>
#include <tuple>
#include <vector>

#include "base/decimal.hpp"
#include "base/error.hpp"
#include "base/money.hpp"
#include "core/pdr/job_calculation.hpp"
#include "store/records/field_table.hpp"

namespace korvanta::core::pdr {

struct PanelLine {
  store::Panel panel = store::Panel::stossfaenger_vorne;
  Money base = 0;
  Money surcharge = 0;
  Money total = 0;
};

struct CalculationTotals {
  std::vector<PanelLine> panel_lines{};  // one per panel entry, in entry order
  std::vector<Money> item_totals{};      // one per item, in item order
  Money dent_removal = 0;
  Money labour = 0;
  Money paint = 0;
  Money parts = 0;
  Money consumables = 0;
  Money cavity_labour = 0;  // also contained in `extras`
  Money paint_material = 0;
  Money rental_car = 0;  // also contained in `extras`
  Money extras = 0;
  Money net_total = 0;
};

Result<CalculationTotals> calculate_totals(const store::CalculationData& data);

// A decimal rounded to whole cents.
Result<Money> decimal_to_amount(const Decimal& value);
// One item's amount: quantity × unit price, or for a rated item quantity × the named rate ÷ units
// per hour (the unit price is then not used).
Result<Money> estimate_item_total(const store::EstimateItem& item, const store::Rates& rates, store::LabourUnit labour_unit);

}  // namespace korvanta::core::pdr

namespace korvanta::store {

// Written only (totals_json.hpp): the program never reads totals back, it computes them again.
template <>
struct RecordFields<core::pdr::PanelLine> {
  using V = core::pdr::PanelLine;
  static constexpr std::string_view name = "PanelLine";
  static constexpr std::tuple fields{member_field<&V::panel>("panel"), member_field<&V::base>("base"),
                                     member_field<&V::surcharge>("surcharge"), member_field<&V::total>("total")};
};

template <>
struct RecordFields<core::pdr::CalculationTotals> {
  using V = core::pdr::CalculationTotals;
  static constexpr std::string_view name = "CalculationTotals";
  static constexpr std::tuple fields{
      member_field<&V::panel_lines>("panel_lines"),
      member_field<&V::item_totals>("item_totals"),
      member_field<&V::dent_removal>("dent_removal"),
      member_field<&V::labour>("labour"),
      member_field<&V::paint>("paint"),
      member_field<&V::parts>("parts"),
      member_field<&V::consumables>("consumables"),
      member_field<&V::cavity_labour>("cavity_labour"),
      member_field<&V::paint_material>("paint_material"),
      member_field<&V::rental_car>("rental_car"),
      member_field<&V::extras>("extras"),
      member_field<&V::net_total>("net_total"),
  };
};

}  // namespace korvanta::store
