// The value of a result a test goes on with. A failure throws with the error's message, which the
// test runner reports as the test's failure: a fixture stops at the first step that went wrong.
#pragma once

#include <stdexcept>
#include <string>
#include <type_traits>
#include <utility>

#include "base/error.hpp"

namespace korvanta::core::testing {

template <class T>
T ok(Result<T> result) {
  if (!result) throw std::runtime_error(result.error().message());
  if constexpr (!std::is_void_v<T>) return std::move(*result);
}

// What a test compares a result with: "ok", or the error's message, which a failed assertion then
// shows instead of a bare false.
template <class T>
std::string error_of(const Result<T>& result) {
  return result ? std::string("ok") : result.error().message();
}

}  // namespace korvanta::core::testing
