// A JSON form's value for the tests that pin its bytes. A form is written two ways, straight into
// text for the answers and through its value for stored settings and change payloads; both come from
// its one field list, and this checks on the way that they give the same bytes.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "base/json.hpp"

namespace korvanta::core::testing {

template <class T>
OrderedJson checked_value(const T& form) {
  OrderedJson value(form);
  std::string direct;
  append_json(direct, form);
  EXPECT_EQ(direct, to_compact_text(value));
  return value;
}

}  // namespace korvanta::core::testing
