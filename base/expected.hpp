// The one result type of the program: std::expected that must be used. A call whose result is
// dropped does not compile (-Werror), as with Abseil's Status or LLVM's Error: the caller handles
// the error, passes it on, or says in code why it may be ignored (`ignore_failure`).
//
// `Expected<T, E>` is a drop-in for `std::expected<T, E>`: it converts from `std::unexpected`, from
// a value and from a `std::expected` of the same types, and is one wherever a `std::expected` is
// taken. Every alias of the layers (`Result`, `JsonResult`, `CommandResult` …) names it.
#pragma once

#include <expected>
#include <type_traits>
#include <utility>

namespace korvanta {

template <class T, class E>
class Expected;

namespace detail {
template <class U>
inline constexpr bool is_expected_or_unexpected = false;
template <class T, class E>
inline constexpr bool is_expected_or_unexpected<Expected<T, E>> = true;
template <class T, class E>
inline constexpr bool is_expected_or_unexpected<std::expected<T, E>> = true;
template <class E>
inline constexpr bool is_expected_or_unexpected<std::unexpected<E>> = true;
}  // namespace detail

template <class T, class E>
class [[nodiscard]] Expected : public std::expected<T, E> {
  using Base = std::expected<T, E>;

 public:
  using Base::Base;
  using Base::operator=;

  constexpr Expected()
    requires std::is_default_constructible_v<Base>
  = default;
  // An inherited constructor is never used to copy its own base, so these are spelled out.
  constexpr Expected(const Base& other) : Base(other) {}        // NOLINT: implicit by design
  constexpr Expected(Base&& other) : Base(std::move(other)) {}  // NOLINT: implicit by design

  // The comparisons of std::expected, taken first: the base's own would also match an Expected as
  // a plain value and be ambiguous.
  template <class U, class G>
  friend constexpr bool operator==(const Expected& x, const Expected<U, G>& y) {
    return static_cast<const Base&>(x) == static_cast<const std::expected<U, G>&>(y);
  }
  template <class G>
  friend constexpr bool operator==(const Expected& x, const std::unexpected<G>& e) {
    return static_cast<const Base&>(x) == e;
  }
  template <class U>
    requires(!std::is_void_v<T> && !detail::is_expected_or_unexpected<U>)
  friend constexpr bool operator==(const Expected& x, const U& value) {
    return x.has_value() && bool(*x == value);
  }
};

// Drops a result whose failure changes nothing for the caller. `why` names the reason at the call
// site, where a reader asks it; use it sparingly: most failures are reported.
template <class T, class E>
constexpr void ignore_failure(const Expected<T, E>& /*result*/, const char* /*why*/) {}

}  // namespace korvanta
