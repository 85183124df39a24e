// Builder tests compare a record by its JSON form: the members a case names, each as a whole.
#pragma once

#include <gtest/gtest.h>

#include <string_view>

#include "base/json.hpp"
#include "documents/document_data.hpp"

namespace korvanta::documents::testing {

// Every member of the JSON object `expected` equals the same member of the record's JSON form.
inline void expect_members(const DocumentData& data, std::string_view expected, std::string_view name) {
  auto actual = parse_json(serialize_document_data(data));
  auto wanted = parse_json(expected);
  ASSERT_TRUE(actual && wanted) << name << ": the expected JSON does not read";
  for (const auto& [key, value] : wanted->items()) {
    ASSERT_TRUE(actual->contains(key)) << name << ": no member " << key;
    EXPECT_EQ(to_compact_text((*actual)[key]), to_compact_text(value)) << name << ": " << key;
  }
}

}  // namespace korvanta::documents::testing
