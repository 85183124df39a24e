/*
 * Turns the body of a command call into typed values, or into a refusal. Each getter finds its
 * value through required or optional and passes it to read_with, which runs a reader and words its
 * error through refuse. TRY returns a refusal to the caller at once, so the lines after it run
 * only on success. The pointers passed along point into the body, which is held by reference, as
 * is the command's name, so both must outlive the Arguments.
 */
#include "desktop/arguments.hpp"

#include <fmt/format.h>

#include "base/utf8.hpp"

namespace korvanta::desktop {

std::string Arguments::reader_message(const CoreError& error) {
  // A reader's own text, without the display prefix of the variant.
  if (const auto* e = error.get_if<CoreError::Serialization>()) return e->text;
  return error.message();
}

ArgumentError Arguments::refuse(std::string_view key, std::string_view reason) const {
  return ArgumentError{fmt::format("invalid args `{}` for command `{}`: {}", key, command_, reason)};
}

Taken<const Json*> Arguments::optional(std::string_view key) const {
  // A byte body has no keys, so even an argument that may be absent is refused here rather than
  // reported as absent.
  if (std::holds_alternative<RawBody>(body_)) {
    return std::unexpected(refuse(
        key, fmt::format("command {} expected a value for key {} but the IPC call used a bytes payload", command_, key)));
  }
  const Json& args = std::get<Json>(body_);
  // Anything but an object, an array included, counts as an object without keys.
  if (!args.is_object()) return nullptr;
  auto it = args.find(key);
  // {"note": null} and {} both give null here, whereas required hands the null value on to the
  // reader.
  if (it == args.end() || it->is_null()) return nullptr;
  return &*it;
}

Taken<const Json*> Arguments::required(std::string_view key) const {
  // For a byte body optional always fails, so this yields its refusal and never a null pointer;
  // the getters dereference what required gives them without a check.
  if (std::holds_alternative<RawBody>(body_)) return optional(key);
  const Json& args = std::get<Json>(body_);
  auto it = args.is_object() ? args.find(key) : args.end();
  if (!args.is_object() || it == args.end()) {
    return std::unexpected(refuse(key, fmt::format("command {} missing required key {}", command_, key)));
  }
  return &*it;
}

Taken<std::string> Arguments::text(std::string_view key) const {
  const Json* value = TRY(required(key));
  return read_with(key, *value, read_json<std::string>);
}

Taken<std::optional<std::string>> Arguments::optional_text(std::string_view key) const {
  const Json* value = TRY(optional(key));
  if (value == nullptr) return std::nullopt;
  return read_with(key, *value, read_json<std::string>);
}

Taken<bool> Arguments::flag(std::string_view key) const {
  const Json* value = TRY(required(key));
  return read_with(key, *value, read_json<bool>);
}

Taken<std::uint64_t> Arguments::version(std::string_view key) const {
  const Json* value = TRY(required(key));
  return version_of(key, *value);
}

Taken<std::optional<std::uint64_t>> Arguments::optional_version(std::string_view key) const {
  const Json* value = TRY(optional(key));
  // Absent is kept apart from zero: a version of 0 comes back as a value.
  if (value == nullptr) return std::nullopt;
  return version_of(key, *value);
}

Taken<std::uint64_t> Arguments::version_of(std::string_view key, const Json& value) const {
  // Read as signed, so 2^63 and above do not fit and a minus sign survives to be tested.
  const std::int64_t version = TRY(read_with(key, value, read_json<std::int64_t>));
  // Refused here, so that no negative number reaches the store as a huge unsigned version.
  if (version < 0) {
    // Without this, -1 would leave the cast below as 18446744073709551615.
    return std::unexpected(refuse(key, json_error::invalid_value(json_found::integer(version), "a non-negative i64").text()));
  }
  return static_cast<std::uint64_t>(version);
}

Taken<std::uint32_t> Arguments::u32(std::string_view key) const {
  const Json* value = TRY(required(key));
  return read_with(key, *value, read_json<std::uint32_t>);
}

Taken<Date> Arguments::date(std::string_view key) const {
  const Json* value = TRY(required(key));
  // Wrapped in a lambda because read_with calls its reader with the JsonReader alone, while
  // read_string_as also takes a phrase and the parser.
  return read_with(key, *value, [](JsonReader& in) { return in.read_string_as("a formatted date string", parse_date); });
}

// Fails with a CommandError, not an ArgumentError: the argument was a proper string, and only its
// content is wrong.
Expected<Identifier, CommandError> parse_id(std::string_view text) {
  if (auto id = parse_identifier(text)) return *id;
  return std::unexpected(
      command_error(CommandErrorKind::Validation, "invalid_id", fmt::format("invalid id {}", quoted_input(text))));
}

}  // namespace korvanta::desktop
