// The saved calculation of one job: its identity, the job, the calculation input as last saved
// and the record metadata. At most one per job; every save raises its version by one and leaves
// one revision behind (store/rows/calculation_rows.hpp).
//
// Its row, its record text (`record_text`, `OrderedJson(calculation)`: `id`, `organization_id`,
// `job_id`, `data`, then the six metadata keys) and its reader (`read_json`: an object only, keys in
// any order, the four own keys required, unknown keys ignored) are those of the field list below,
// with the data kept in its column as its compact text. Data text that no longer reads fails the
// row as a column that does not convert does (Storage), never as "no calculation".
#pragma once

#include <string_view>
#include <tuple>

#include "base/identifier.hpp"
#include "base/record_meta.hpp"
#include "store/records/calculation_data.hpp"
#include "store/records/field_table.hpp"

namespace korvanta::store {

// The data's type is a parameter only so that a test can hold the column's bare text under this
// same field list (store/tests/stored_calculation.hpp); the program knows JobCalculation alone.
template <class Data>
struct BasicJobCalculation {
  Identifier id;
  Identifier organization_id;
  Identifier job_id;
  Data data;
  RecordMeta meta;
  friend bool operator==(const BasicJobCalculation&, const BasicJobCalculation&) = default;
};

using JobCalculation = BasicJobCalculation<CalculationData>;

// A calculation changes only its data and who saved it last; it is never archived by a save.
template <class Data>
struct RecordFields<BasicJobCalculation<Data>> {
  using R = BasicJobCalculation<Data>;
  static constexpr std::string_view table = "job_calculation";
  static constexpr std::string_view name = "JobCalculation";
  static constexpr bool update_archives = false;
  static constexpr std::tuple fields{
      key_field<&R::id>("id"),
      key_field<&R::organization_id>("organization_id"),
      fixed_field<&R::job_id>("job_id"),
      record_field<&R::data>("data"),
  };
};

}  // namespace korvanta::store
