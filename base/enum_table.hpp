// A table of texts for an enumeration, one per enumerator in declaration order, whose length is the
// enumeration's: a table that misses a key, or holds one too many, does not compile.
//
//   enum class CustomerKind : std::uint8_t { individual, business };
//   inline constexpr auto kCustomerKindKeys = key_table<CustomerKind>("individual", "business");
//
// `key_table` also refuses a key given twice (a reader could not tell the two enumerators apart);
// `text_table` is for labels and titles, which may repeat. The enumerators must be numbered 0, 1, …
// without a gap, as every keyed enumeration here is.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>
#include <type_traits>
#include <utility>

namespace korvanta {

namespace enum_table_detail {

// Whether the value V names an enumerator. There is no standard way to ask before reflection; GCC
// and Clang print a named value as `E::name` in a function's signature and any other as the cast
// `(E)n`, which ends in digits after a parenthesis (a name may end in digits too: `aw10`).
template <auto V>
constexpr bool names_an_enumerator() {
  constexpr std::string_view signature = __PRETTY_FUNCTION__;
  constexpr std::size_t start = signature.find("V = ");
  static_assert(start != std::string_view::npos, "the compiler's signature text is not the one expected");
  std::size_t end = signature.find_first_of(";]", start);
  while (end > start && signature[end - 1] >= '0' && signature[end - 1] <= '9') --end;
  return signature[end - 1] != ')';
}

template <class E, std::size_t I>
constexpr std::size_t count_from() {
  if constexpr (names_an_enumerator<static_cast<E>(I)>()) {
    return count_from<E, I + 1>();
  } else {
    return I;
  }
}

}  // namespace enum_table_detail

// The number of enumerators of E, counted from 0 to the first value that names none.
template <class E>
  requires std::is_enum_v<E>
inline constexpr std::size_t enumerator_count = enum_table_detail::count_from<E, 0>();

namespace enum_table_detail {
template <class E, std::size_t... I>
constexpr std::array<E, sizeof...(I)> enumerators(std::index_sequence<I...> /*indices*/) {
  return {static_cast<E>(I)...};
}
}  // namespace enum_table_detail

// Every enumerator of E in declaration order.
template <class E>
  requires std::is_enum_v<E>
inline constexpr std::array<E, enumerator_count<E>> all_enumerators =
    enum_table_detail::enumerators<E>(std::make_index_sequence<enumerator_count<E>>{});

template <class E, class... Texts>
consteval std::array<std::string_view, sizeof...(Texts)> text_table(const Texts&... texts) {
  static_assert(sizeof...(Texts) == enumerator_count<E>, "one text per enumerator, in declaration order");
  return {std::string_view(texts)...};
}

template <class E, class... Keys>
consteval std::array<std::string_view, sizeof...(Keys)> key_table(const Keys&... keys) {
  static_assert(sizeof...(Keys) == enumerator_count<E>, "one key per enumerator, in declaration order");
  const std::array<std::string_view, sizeof...(Keys)> table{std::string_view(keys)...};
  for (std::size_t i = 0; i < table.size(); ++i) {
    for (std::size_t j = i + 1; j < table.size(); ++j) {
      if (table[i] == table[j]) throw "an enumeration's key is given twice";  // stops the compilation
    }
  }
  return table;
}

}  // namespace korvanta
