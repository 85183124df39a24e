// Taking a command's arguments out of its call, by their camelCase keys. A key that cannot be
// taken refuses the call with a plain text that names the key and the command; commands never
// see a malformed argument. Identifiers stay text here: the command function parses them.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

#include "base/error.hpp"
#include "base/date.hpp"
#include "base/expected.hpp"
#include "base/identifier.hpp"
#include "base/json.hpp"
#include "desktop/command_error.hpp"

namespace korvanta::desktop {

// What the page sent: JSON arguments (normally an object) or a raw byte body.
using RawBody = std::vector<std::uint8_t>;
using Body = std::variant<Json, RawBody>;

// "invalid args `{key}` for command `{command}`: {reason}"
struct ArgumentError {
  std::string text;
};

template <class T>
using Taken = Expected<T, ArgumentError>;

// What a payload reader yields, whether it reads from a JsonReader or from a Json value.
template <class Reader>
auto payload_value_of() {
  if constexpr (std::is_invocable_v<Reader, JsonReader&>) {
    return std::type_identity<typename std::invoke_result_t<Reader, JsonReader&>::value_type>{};
  } else {
    return std::type_identity<typename std::invoke_result_t<Reader, const Json&>::value_type>{};
  }
}
template <class Reader>
using payload_value_t = typename decltype(payload_value_of<Reader>())::type;

class Arguments {
 public:
  Arguments(std::string_view command, const Body& body) : command_(command), body_(body) {}

  // A JSON string, passed on unchanged.
  Taken<std::string> text(std::string_view key) const;
  // A JSON string; missing or null is absent.
  Taken<std::optional<std::string>> optional_text(std::string_view key) const;
  // true or false.
  Taken<bool> flag(std::string_view key) const;
  // A whole number from 0 to 2^63 - 1, the range of the versions the store counts; a negative
  // number, a fraction or any other JSON type is refused.
  Taken<std::uint64_t> version(std::string_view key) const;
  Taken<std::optional<std::uint64_t>> optional_version(std::string_view key) const;
  // An integer from 0 to 2^32-1.
  Taken<std::uint32_t> u32(std::string_view key) const;
  // A JSON string holding a calendar date YYYY-MM-DD.
  Taken<Date> date(std::string_view key) const;

  // The value read by its type's reader: `read(JsonReader&)` answering JsonResult<T>, or
  // `read(const Json&)` answering Result<T>. The reader sees null too and decides whether it
  // accepts it.
  template <class Reader>
  auto payload(std::string_view key, Reader&& read) const -> Taken<payload_value_t<Reader>> {
    const Json* value = TRY(required(key));
    return read_with(key, *value, std::forward<Reader>(read));
  }

  // As payload, but missing or null is absent.
  template <class Reader>
  auto optional_payload(std::string_view key, Reader&& read) const
      -> Taken<std::optional<payload_value_t<Reader>>> {
    const Json* value = TRY(optional(key));
    if (value == nullptr) return std::nullopt;
    return read_with(key, *value, std::forward<Reader>(read));
  }

 private:
  // The value under the key; a missing key (or arguments that are no object) is refused.
  Taken<const Json*> required(std::string_view key) const;
  // The value under the key, or null for a missing key or a JSON null.
  Taken<const Json*> optional(std::string_view key) const;
  ArgumentError refuse(std::string_view key, std::string_view reason) const;
  Taken<std::uint64_t> version_of(std::string_view key, const Json& value) const;

  template <class Reader>
  auto read_with(std::string_view key, const Json& value, Reader&& read) const -> Taken<payload_value_t<Reader>> {
    if constexpr (std::is_invocable_v<Reader, JsonReader&>) {
      JsonReader in(value);
      auto result = std::invoke(std::forward<Reader>(read), in);
      if (!result) return std::unexpected(refuse(key, result.error().text()));
      return std::move(result).value();
    } else {
      auto result = std::invoke(std::forward<Reader>(read), value);
      if (!result) return std::unexpected(refuse(key, reader_message(result.error())));
      return std::move(result).value();
    }
  }

  static std::string reader_message(const CoreError& error);

  std::string_view command_;
  const Body& body_;
};

// The identifier of an identifier argument, which travels as text: any of the four standard UUID
// forms, else {validation, "invalid_id", "invalid id {text}"} with the text exactly as sent.
Expected<Identifier, CommandError> parse_id(std::string_view text);

}  // namespace korvanta::desktop
