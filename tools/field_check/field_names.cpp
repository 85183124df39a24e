// Compiled by CTest only, never linked: a field list names each field once, since a name is a key
// of the record's text and a column of its row, and no field of a versioned record takes the name
// of a metadata column. A list that does either does not compile where it is used.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <tuple>

#include "store/records/field_table.hpp"

namespace probe {
struct Dent {
  std::string panel;
  std::int64_t count = 0;
  std::int64_t size_mm = 0;
};
struct Car {
  std::string id;
  std::int64_t mileage_km = 0;
};
}  // namespace probe

template <>
struct korvanta::store::RecordFields<probe::Dent> {
  static constexpr std::string_view name = "Dent";
  static constexpr std::tuple fields{member_field<&probe::Dent::panel>("panel"),
                                     member_field<&probe::Dent::count>("count"),
#ifdef NAME_TWICE
                                     member_field<&probe::Dent::size_mm>("count")
#else
                                     member_field<&probe::Dent::size_mm>("size_mm")
#endif
  };
};

template <>
struct korvanta::store::RecordFields<probe::Car> {
  static constexpr std::string_view table = "car";
  static constexpr std::string_view name = "Car";
  static constexpr std::tuple fields{key_field<&probe::Car::id>("id"),
#ifdef META_NAME
                                     data_field<&probe::Car::mileage_km>("version")
#else
                                     data_field<&probe::Car::mileage_km>("mileage_km")
#endif
  };
};

template <class R>
constexpr std::size_t field_count() {
  std::size_t count = 0;
  korvanta::store::for_each_field<R>([&](const auto&) { ++count; });
  return count;
}

static_assert(field_count<probe::Dent>() == 3);
static_assert(field_count<probe::Car>() == 2);
