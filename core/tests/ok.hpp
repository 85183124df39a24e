// The value of a result a test goes on with. A failure throws with the error's message, which the
// test runner reports as the test's failure: a fixture stops at the first step that went wrong.
#pragma once

#include <stdexcept>
#include <type_traits>
#include <utility>

#include "base/error.hpp"

namespace korvanta::core::testing {

template <class T>
T ok(Result<T> result) {
  if (!result) throw std::runtime_error(result.error().message());
  if constexpr (!std::is_void_v<T>) return std::move(*result);
}

}  // namespace korvanta::core::testing
