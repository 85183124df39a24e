// The one strict JSON layer of the program. nlohmann's types hold JSON values in memory; reading and
// writing text goes only through this layer (json_*.cpp), never through nlohmann's parser or dump (both throw).
//
// Reading follows one model everywhere: a pull reader (`JsonReader`) over either a text or a value
// held in memory, and typed readers on top of it that take one value each. A type's grammar is
// written once (`JsonGrammar<T>`) and read by the strict reader or by the compact path, which only
// answers whether the text is the writer's own (see "Typed reading" below). Its refusals read:
//   missing field `x` / duplicate field `x` / unknown variant `x`, expected `a` or `b`
//   invalid type: string "abc", expected u64 / invalid value: integer `-1`, expected u64
//   invalid length 2, expected struct InitInput with 3 elements
// Read from a text, every message ends with " at line L column C" (the place where reading stopped,
// columns counted in bytes); read from a value in memory it carries no place.
//
// A record reader is a few lines:
//
//   JsonResult<InitInput> read_init_input(JsonReader& in) {
//     InitInput v;
//     auto read = in.read_record({"InitInput"}, {json_field("organization_name", v.organization_name),
//                                                json_field("device_name", v.device_name),
//                                                json_field("note", v.note)});  // std::optional: may be absent
//     if (!read) return std::unexpected(read.error());
//     return v;
//   }
//
// and reads the object (members in any order, unknown ones skipped) and the array form ("invalid
// length 2, expected struct InitInput with 3 elements"). `from_json_text` reads a whole text with
// it, `from_json_value` a value in memory (a command argument); a JsonError converts to
// CoreError::Serialization, so `TRY(from_json_text<T>(text, read_t))` works in a service.
//
// Writing: `to_compact_text` writes a value without any whitespace. An `OrderedJson` keeps the
// order in which members were added (a record's declared order); a `Json` keeps its members in
// ascending byte order of their names (the program's "sorted JSON value"). A record writes itself
// once into an `OrderedJson`; converting that to `Json` gives the sorted value form.
#pragma once

#include <array>
#include <charconv>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <limits>
#include <memory>
#include <new>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "base/error.hpp"
#include "base/expected.hpp"
#include "base/json_value.hpp"

namespace korvanta {

// A refusal of the JSON reader: its message and the place where reading stopped (line 0: no place,
// as for a value read from memory).
struct JsonError {
  std::string message;
  std::size_t line = 0;
  std::size_t column = 0;

  // The message, followed by " at line L column C" when the error has a place.
  std::string text() const;
  // Every JSON failure reaching a service is a serialization error carrying the reader's text.
  operator CoreError() const { return CoreError::serialization(text()); }  // NOLINT: implicit by design
  friend bool operator==(const JsonError&, const JsonError&) = default;
};

template <class T>
using JsonResult = Expected<T, JsonError>;

inline CoreError serialization_error(const JsonError& error) { return error; }

// ---------------------------------------------------------------------------------------------
// Messages. `found` texts describe what was read, as the messages name it.

namespace json_found {
std::string null();
std::string boolean(bool value);
std::string integer(std::uint64_t value);
std::string integer(std::int64_t value);
std::string floating(double value);
std::string string(std::string_view value);  // string "…", escaped as a debug text
std::string sequence();
std::string map();
std::string of(const Json& value);
}  // namespace json_found

namespace json_error {
JsonError custom(std::string message);
JsonError invalid_type(std::string_view found, std::string_view expected);
JsonError invalid_value(std::string_view found, std::string_view expected);
JsonError invalid_length(std::size_t length, std::string_view expected);
JsonError missing_field(std::string_view name);
JsonError duplicate_field(std::string_view name);
JsonError unknown_field(std::string_view name, std::span<const std::string_view> expected);
JsonError unknown_variant(std::string_view name, std::span<const std::string_view> expected);
}  // namespace json_error

// The text of a number as the writer writes it: integers in decimal, floating point numbers in their
// shortest exact form ("1.0", "0.001", "1e20", "1.5e-7"); a non-finite one as null.
std::string json_number_text(double value);

// ---------------------------------------------------------------------------------------------
// Writing

// Compact text: no whitespace; strings escape only the quotation mark, the backslash and the
// control characters below U+0020; all other characters are written as their UTF-8 bytes. Never
// throws: a string that is not valid UTF-8 (which the reader never produces, but code may build)
// has each invalid byte sequence replaced by U+FFFD, so the output is always valid JSON.
std::string to_compact_text(const Json& value);
std::string to_compact_text(const OrderedJson& value);
// The same strings and numbers laid out for reading: each member and element on a line of its own,
// indented by two blanks per level, ": " after a member's name, empty containers as "{}" and "[]",
// and no line break after the last closing bracket.
std::string to_pretty_text(const OrderedJson& value);
std::string to_pretty_text(const Json& value);
// A JSON string literal for one text.
std::string json_string_text(std::string_view text);
void append_json_string(std::string& out, std::string_view text);
// The string literal of a text known to need no escape (digits, hexadecimal, separators): the
// long lists write a few of them for every row, and skip the scan.
inline void append_json_plain_string(std::string& out, std::string_view text) {
  out.push_back('"');
  out.append(text);
  out.push_back('"');
}

// Writing straight into a text, for the long lists, where building a value for every row would cost
// more than reading the rows: `append_json(out, v)` appends the bytes `to_compact_text` gives for
// the value `v` converts to. A type writes itself by a `JsonText<T>::append(out, v)`; a type
// without one is converted to its value and written from there, so the bytes are the same either way.
template <class T>
struct JsonText;

template <class T>
void append_json(std::string& out, const T& value);

template <>
struct JsonText<std::string> {
  static void append(std::string& out, const std::string& text) { append_json_string(out, text); }
};
template <>
struct JsonText<bool> {
  static void append(std::string& out, bool value) { out += value ? "true" : "false"; }
};
template <std::integral T>
  requires(!std::same_as<T, bool> && !std::same_as<T, char>)
struct JsonText<T> {
  static void append(std::string& out, T value) {
    std::array<char, 24> digits{};
    const auto end = std::to_chars(digits.data(), digits.data() + digits.size(), value).ptr;
    out.append(digits.data(), end);
  }
};
template <class T>
struct JsonText<std::optional<T>> {
  static void append(std::string& out, const std::optional<T>& value) {
    if (value) {
      append_json(out, *value);
    } else {
      out += "null";
    }
  }
};

template <class T>
void append_json(std::string& out, const T& value) {
  if constexpr (requires { JsonText<T>::append(out, value); }) {
    JsonText<T>::append(out, value);
  } else {
    out += to_compact_text(OrderedJson(value));
  }
}

// The compact text of a value, written as `append_json` writes it.
template <class T>
std::string json_text(const T& value) {
  std::string out;
  append_json(out, value);
  return out;
}

// `"name":`, the start of an object's member in compact text.
inline void append_json_key(std::string& out, std::string_view name) {
  append_json_string(out, name);
  out.push_back(':');
}

// One member of the object whose text `out` ends in, the comma before it unless it is the first
// (the object's opening brace is already written).
template <class T>
void append_json_member(std::string& out, std::string_view name, const T& value) {
  if (out.back() != '{') out.push_back(',');
  append_json_key(out, name);
  append_json(out, value);
}

// ---------------------------------------------------------------------------------------------
// Reading

class JsonReader;

// The members of an object that a record's own fields did not claim, in the order they came (a key
// may occur more than once).
using JsonEntries = std::vector<std::pair<std::string, Json>>;

// How a record member behaves when absent. In the array form of a record only `defaulted` members may
// be missing (at the end), as in the object form: `optional` ones must still be given there (null).
enum class JsonPresence : std::uint8_t {
  required,   // absent: "missing field `x`"
  optional,   // absent in the object form: left as it is (none)
  defaulted,  // absent in either form: left as it is (the caller's default)
};

// A call the reader makes back while it reads a container: a reference to the caller's callable,
// which lives as long as the call that takes it. A std::function here was made, called through and
// destroyed for every element and member a long list reads.
template <class Signature>
class JsonCallback;
template <class R, class... Args>
class JsonCallback<R(Args...)> {
 public:
  template <class F>
    requires(!std::same_as<std::remove_cvref_t<F>, JsonCallback> && std::is_object_v<std::remove_reference_t<F>> &&
             std::is_invocable_r_v<R, std::remove_reference_t<F>&, Args...>)
  JsonCallback(F&& callable)  // NOLINT: converts from any callable, as std::function does
      : object_(const_cast<void*>(static_cast<const void*>(std::addressof(callable)))),
        call_(&call<std::remove_reference_t<F>>) {}
  R operator()(Args... args) const { return call_(object_, std::forward<Args>(args)...); }

 private:
  template <class F>
  static R call(void* object, Args... args) {
    return std::invoke(*static_cast<F*>(object), std::forward<Args>(args)...);
  }
  void* object_;
  R (*call_)(void*, Args...);
};

// How a record member's value is read: a small callable held in place (a lambda that binds the
// member's target by reference), since a record's members are made afresh for every record read.
class JsonMemberRead {
 public:
  template <class F>
    requires(!std::same_as<std::remove_cvref_t<F>, JsonMemberRead> && std::is_trivially_copyable_v<F> &&
             std::is_invocable_r_v<JsonResult<void>, const F&, JsonReader&>)
  JsonMemberRead(F callable) : call_(&call<F>) {  // NOLINT: converts from a lambda, as std::function does
    static_assert(sizeof(F) <= sizeof(storage_) && alignof(F) <= alignof(void*),
                  "a member reader binds at most two references");
    ::new (static_cast<void*>(storage_)) F(callable);
  }
  JsonResult<void> operator()(JsonReader& in) const { return call_(storage_, in); }

 private:
  template <class F>
  static JsonResult<void> call(const unsigned char* storage, JsonReader& in) {
    return (*std::launder(reinterpret_cast<const F*>(storage)))(in);
  }
  alignas(void*) unsigned char storage_[2 * sizeof(void*)];
  JsonResult<void> (*call_)(const unsigned char*, JsonReader&);
};

// One member of a record: its name, how it behaves when absent, and how its value is read.
struct JsonField {
  std::string_view name;
  JsonPresence presence;
  JsonMemberRead read;
};

// A record's reading shape.
struct JsonRecord {
  std::string_view name;  // messages say "struct {name}"
  // The entries no field claimed. When given, every other key is collected for it, and the array
  // form is refused (such a record has no fixed member count).
  std::function<JsonResult<void>(JsonEntries&)> rest = nullptr;
  // Whether the array of member values is read as well (refused as "invalid type: sequence, …").
  bool array_form = true;
  // Whether a member the record does not have is refused ("unknown field `x`, expected …").
  bool deny_unknown = false;
};

// Reads a flattened part of a record from the entries its own fields left: takes out (and removes)
// the entries the part names, in their order; a name taken twice is "duplicate field `x`", a
// required one missing "missing field `x`". The values are read as values in memory.
JsonResult<void> read_flat_fields(JsonEntries& entries, std::span<const JsonField> fields);
inline JsonResult<void> read_flat_fields(JsonEntries& entries, std::initializer_list<JsonField> fields) {
  return read_flat_fields(entries, std::span<const JsonField>(fields.begin(), fields.size()));
}

// A record member read by its type's grammar straight into its place, in a record being read
// afresh.
template <class T>
struct JsonMember {
  std::string_view name;
  JsonPresence presence;
  T& target;
};

// Typed reading. Each type's grammar is written once, as `JsonGrammar<T>::read(in, value)`, which
// reads one value into `value` (holding its type's defaults) from a source of either policy:
//   JsonReader   the strict reader, over a text or a value in memory: each step answers
//                JsonResult<void>, a refusal with its message and its place;
//   JsonCompact  the compact path (below): each step answers bool, and false says no more than
//                that the text is not as the writer writes it.
// A grammar is made of the steps both sources have, each answering the source's `Step`:
//   boolean(b), integer(i), string(s), string_as(expected, v, parse, refusal), null(is_null),
//   sequence(expected, element), record(shape, members...), enumeration(names, e)
// A failed step is handed back as it is; `S::ok()` is a step that succeeded. The grammars of
// booleans, integers, strings, optionals and vectors are below; dates, decimals, identifiers, keyed
// enumerations and the forms with a field list have theirs beside them.
//
// `JsonRead<T>::read(JsonReader&)` reads one value of T on the strict reader: it is the grammar for a
// type that has one, and a reader written by hand for the types the compact path leaves alone (free
// JSON values, floating point numbers, instants, maps, the forms whose reader checks more).
template <class T>
struct JsonGrammar;
template <class T>
struct JsonRead;

template <class T>
JsonResult<T> read_json(JsonReader& in) {
  return JsonRead<T>::read(in);
}

class JsonReader {
 public:
  // Reads JSON text (any bytes; a string that is not valid UTF-8 is refused).
  explicit JsonReader(std::string_view text);
  // Reads a value held in memory, as it stands (never written out to be read again): every read
  // answers what the same read of the value's compact text would, and its errors carry no place.
  // The value must outlive the reader.
  explicit JsonReader(const Json& value);

  JsonReader(const JsonReader&) = delete;
  JsonReader& operator=(const JsonReader&) = delete;

  JsonResult<bool> read_bool();
  template <std::integral T>
    requires(!std::same_as<T, bool>)
  JsonResult<T> read_integer();
  JsonResult<double> read_f64();
  JsonResult<std::string> read_string(std::string_view expected = "a string");
  // Reads a string and converts it: `convert(std::string_view)` gives the value or the message of
  // its refusal (placed right after the string).
  template <class F>
  auto read_string_as(std::string_view expected, F&& convert)
      -> JsonResult<typename std::invoke_result_t<F, std::string_view>::value_type>;
  // true when the next value is null (and consumes it); otherwise nothing is consumed.
  JsonResult<bool> read_null();
  // Reads null: anything else is refused as "invalid type: …, expected unit".
  JsonResult<void> read_unit();
  // Any JSON value, objects kept by key (a key given twice is refused).
  JsonResult<Json> read_value();
  // Reads and drops one well-formed value.
  JsonResult<void> skip_value();

  // An array; `element(JsonReader&)` reads one element and is called once per element.
  JsonResult<void> read_seq(std::string_view expected, JsonCallback<JsonResult<void>(JsonReader&)> element);
  // An object with string keys; `entry(key, JsonReader&)` reads the value of one entry.
  JsonResult<void> read_map(std::string_view expected,
                            JsonCallback<JsonResult<void>(std::string_view, JsonReader&)> entry);
  // A record: an object whose members are read by name (unknown ones skipped, or handed to
  // `shape.rest`), or an array of its member values in declared order.
  JsonResult<void> read_record(const JsonRecord& shape, std::span<const JsonField> fields);
  JsonResult<void> read_record(const JsonRecord& shape, std::initializer_list<JsonField> fields) {
    return read_record(shape, std::span<const JsonField>(fields.begin(), fields.size()));
  }
  // An enumeration whose values carry no data: a string naming the variant (or an object with the
  // variant's name as its single key and null as its value). Answers the variant's index.
  JsonResult<std::size_t> read_unit_variant(std::span<const std::string_view> names);
  JsonResult<std::size_t> read_unit_variant(std::initializer_list<std::string_view> names) {
    return read_unit_variant(std::span<const std::string_view>(names.begin(), names.size()));
  }

  // After a whole text: only whitespace may follow ("trailing characters"). Nothing to check for a
  // value in memory.
  JsonResult<void> finish();

  // Gives an error made after the last value read the place where reading stands (text only; an
  // error that already has a place keeps it).
  JsonError place(JsonError error) const;

  // The steps of a grammar (JsonGrammar above), each reading as the read_* member of its kind and
  // storing into its target. `string_as` converts the string by `parse(text)` (an optional or an
  // expected value); a refusal's message is `refusal(text, parsed)`, placed right after the string.
  using Step = JsonResult<void>;
  static Step ok() { return {}; }
  Step boolean(bool& out);
  template <std::integral T>
    requires(!std::same_as<T, bool>)
  Step integer(T& out);
  Step string(std::string& out);
  template <class T, class Parse, class Refusal>
  Step string_as(std::string_view expected, T& value, Parse&& parse, Refusal&& refusal);
  Step null(bool& is_null);
  template <class F>
  Step sequence(std::string_view expected, F&& element);
  template <class... T>
  Step record(const JsonRecord& shape, JsonMember<T>... members);
  template <class E>
  Step enumeration(std::span<const std::string_view> names, E& value);

 private:
  struct Number {
    enum Kind : std::uint8_t { Unsigned, Signed, Float } kind;
    std::uint64_t u = 0;
    std::int64_t i = 0;
    double f = 0;
  };
  JsonResult<Number> read_number(std::string_view expected);
  static constexpr std::string_view integer_name(bool is_signed, std::size_t size) {
    switch (size) {
      case 1: return is_signed ? "i8" : "u8";
      case 2: return is_signed ? "i16" : "u16";
      case 4: return is_signed ? "i32" : "u32";
      default: return is_signed ? "i64" : "u64";
    }
  }

  // Scanning
  std::optional<char> peek() const;
  // Compact text has no whitespace: the next character is nearly always the one to look at.
  std::optional<char> skip_whitespace() {
    if (index_ < src_.size() && static_cast<unsigned char>(src_[index_]) > ' ') return src_[index_];
    return skip_whitespace_run();
  }
  std::optional<char> skip_whitespace_run();
  void eat() { ++index_; }
  JsonError error_at(std::size_t index, std::string message) const;
  JsonError error(std::string message) const { return error_at(index_, std::move(message)); }
  JsonError peek_error(std::string message) const;
  JsonError peek_invalid_type(std::string_view expected);
  JsonResult<void> parse_ident(std::string_view rest);
  // At the 'n', 't' or 'f' of null, true or false: the value the literal spells.
  JsonResult<Json> parse_literal(char first);
  JsonResult<Number> parse_number();
  JsonResult<std::string_view> parse_string_view();
  JsonResult<std::string> parse_string_body();
  // A string as a view (of the source or of scratch_), valid until the next string is read.
  JsonResult<std::string_view> read_string_view(std::string_view expected);
  JsonResult<void> parse_escape(std::string& out);
  JsonResult<std::uint16_t> parse_hex4();
  JsonResult<void> enter();
  void leave() { ++remaining_depth_; }

  // Stepwise access to arrays and objects
  // Steps over what stands before a container's next member: none at `close` (the container
  // ends), else the member's first character, past the comma that follows the member before.
  JsonResult<std::optional<char>> next_member(bool& first, char close, std::string_view eof_container,
                                              std::string_view expected_comma_or_close);
  JsonResult<bool> next_element(bool& first);
  JsonResult<void> end_seq();
  JsonResult<std::optional<std::string_view>> next_key(bool& first);
  JsonResult<void> parse_colon();
  JsonResult<void> end_map();
  JsonResult<void> visit_record_seq(const JsonRecord& shape, std::span<const JsonField> fields);
  JsonResult<void> visit_record_map(const JsonRecord& shape, std::span<const JsonField> fields);
  JsonResult<Json> parse_any();
  JsonResult<std::size_t> variant_index(std::string_view name, std::span<const std::string_view> names) const;

  // Reading a value in memory walks the value itself and answers what reading its compact text
  // would: a non-finite number reads as null, a text that is not valid UTF-8 as its repair, a
  // non-negative integer as unsigned, members in the value's (ascending) order.
  const Json& node() const { return *node_; }
  JsonError value_invalid_type(std::string_view expected) const;
  JsonResult<Number> value_number(std::string_view expected) const;
  JsonResult<std::string_view> value_string(std::string_view expected);
  JsonResult<Json> value_copy(const Json& value);
  JsonResult<void> value_seq(std::string_view expected, JsonCallback<JsonResult<void>(JsonReader&)> element);
  JsonResult<void> value_map(std::string_view expected,
                             JsonCallback<JsonResult<void>(std::string_view, JsonReader&)> entry);
  JsonResult<void> value_record(const JsonRecord& shape, std::span<const JsonField> fields);
  JsonResult<void> value_record_map(const JsonRecord& shape, std::span<const JsonField> fields);
  JsonResult<std::size_t> value_unit_variant(std::span<const std::string_view> names);
  // The elements of a binary value, as the numbers its text holds.
  const Json& elements_of(const Json& value);

  const Json* node_ = nullptr;  // the value in memory read next
  std::vector<std::unique_ptr<Json>> converted_;  // binary values as arrays
  std::string scratch_;  // the last string read that held an escape (or a repair)
  std::string_view src_;
  std::size_t index_ = 0;
  int remaining_depth_ = 128;
  bool from_value_ = false;
  // The last place an error was given: a refusal deep in a long text is placed again by every
  // level it passes on its way out, so each placing counts lines only from the last one.
  mutable std::size_t placed_index_ = 0;
  mutable std::size_t placed_line_ = 1;
  mutable std::size_t placed_line_start_ = 0;
};

// ---------------------------------------------------------------------------------------------
// The compact path
//
// Most texts the program reads are ones it wrote itself: compact, members in their declared order,
// strings without escapes. `JsonCompact` is the source of the grammars that reads exactly those,
// with no error value per token: each step answers whether the text goes on as the writer writes
// it. A grammar that meets anything else (whitespace, another member order, an unknown member, an
// escape, a value its type refuses) stops and answers false, and the whole text is read again by
// the same grammar on the strict reader, which gives the value or its refusal. The compact path
// therefore never changes an answer; it only reads the common text without the strict reader's
// cost per member. A type without a grammar (a free JSON value, a map) keeps every form holding it
// on the strict reader alone.
class JsonCompact {
 public:
  explicit JsonCompact(std::string_view text) : at_(text.data()), end_(text.data() + text.size()) {}

  bool at_end() const { return at_ == end_; }
  // Takes `c` when it comes next.
  bool take(char c) {
    if (at_ == end_ || *at_ != c) return false;
    ++at_;
    return true;
  }
  // Takes `text` when it comes next (a literal).
  bool take(std::string_view text) {
    if (static_cast<std::size_t>(end_ - at_) < text.size() || !same_bytes(at_, text.data(), text.size())) return false;
    at_ += text.size();
    return true;
  }

  // The steps of a grammar (JsonGrammar above).
  using Step = bool;
  static Step ok() { return true; }
  bool boolean(bool& out) {
    if (take("true")) {
      out = true;
      return true;
    }
    if (take("false")) {
      out = false;
      return true;
    }
    return false;
  }
  // An integer as the strict reader reads it into T: no fraction, exponent, leading zero or "-0"
  // (which the strict reader reads as floating point), within T's range.
  template <std::integral T>
    requires(!std::same_as<T, bool>)
  bool integer(T& out) {
    const bool negative = take('-');
    std::uint64_t magnitude = 0;
    if (!digits(magnitude) || (negative && magnitude == 0)) return false;
    using Limits = std::numeric_limits<T>;
    if (!negative) {
      if (magnitude > static_cast<std::uint64_t>(Limits::max())) return false;
      out = static_cast<T>(magnitude);
      return true;
    }
    if constexpr (std::is_signed_v<T>) {
      if (magnitude > static_cast<std::uint64_t>(Limits::max()) + 1) return false;
      out = static_cast<T>(static_cast<std::int64_t>(0 - magnitude));
      return true;
    } else {
      return false;
    }
  }
  // A string without escapes or control characters, valid UTF-8.
  bool string(std::string& out) {
    std::string_view view;
    if (!text(view)) return false;
    out.assign(view);
    return true;
  }
  // Such a string, converted: false when `parse` answers none (the refusal is the strict reader's).
  template <class T, class Parse, class Refusal>
  bool string_as(std::string_view, T& value, Parse&& parse, Refusal&&) {
    std::string_view view;
    if (!text(view)) return false;
    auto parsed = std::invoke(std::forward<Parse>(parse), view);
    if (!parsed) return false;
    value = std::move(*parsed);
    return true;
  }
  bool null(bool& is_null) {
    is_null = take("null");
    return true;
  }
  template <class F>
  bool sequence(std::string_view, F&& element) {
    if (!take('[')) return false;
    if (take(']')) return true;
    do {
      if (!element(*this)) return false;
    } while (take(','));
    return take(']');
  }
  // An object of the members in their order, as the writer writes them: a member that may be
  // absent (optional or defaulted) may be left out, any other must stand. A record that keeps the
  // members it does not name is left to the strict reader.
  template <class... T>
  bool record(const JsonRecord& shape, JsonMember<T>... members) {
    if (shape.rest || !take('{')) return false;
    bool any = false;  // a member was read: the next one follows a comma
    return (member(any, members) && ...) && take('}');
  }
  // The variant's name as a string (the object form is left to the strict reader).
  template <class E>
  bool enumeration(std::span<const std::string_view> names, E& value) {
    std::string_view view;
    if (!text(view)) return false;
    for (std::size_t i = 0; i < names.size(); ++i) {
      if (names[i] == view) {
        value = static_cast<E>(i);
        return true;
      }
    }
    return false;
  }

 private:
  // A string without escapes or control characters, valid UTF-8: a view of the text.
  bool text(std::string_view& out);
  // `"name":`, after a comma when `comma`.
  bool take_key(std::string_view name, bool comma) {
    const std::size_t size = name.size() + (comma ? 4 : 3);
    if (static_cast<std::size_t>(end_ - at_) < size) return false;
    const char* key = comma ? at_ + 1 : at_;
    if ((comma && *at_ != ',') || key[0] != '"' || !same_bytes(key + 1, name.data(), name.size()) ||
        key[name.size() + 1] != '"' || key[name.size() + 2] != ':') {
      return false;
    }
    at_ += size;
    return true;
  }
  template <class T>
  bool member(bool& any, JsonMember<T> field);
  // The digits of a whole number without a leading zero, and nothing after them that would make
  // it another number; false beyond 64 bits.
  bool digits(std::uint64_t& magnitude);
  // Compared eight bytes at a time in place: member names are short, and a call to memcmp for each
  // cost more than the comparison.
  static bool same_bytes(const char* a, const char* b, std::size_t size) {
    const auto word = [](const char* p) {
      std::uint64_t value = 0;
      std::memcpy(&value, p, sizeof value);
      return value;
    };
    for (; size >= 8; size -= 8, a += 8, b += 8) {
      if (word(a) != word(b)) return false;
    }
    for (; size > 0; --size, ++a, ++b) {
      if (*a != *b) return false;
    }
    return true;
  }

  const char* at_;
  const char* end_;
};

// Whether T has a grammar the source S reads (a form holding a member without one has none on the
// compact path).
template <class T, class S>
concept JsonGrammarOf = requires(S& in, T& value) {
  { JsonGrammar<T>::read(in, value) } -> std::same_as<typename S::Step>;
};
// Whether S reads a T: by its grammar, or on the strict reader by a reader written by hand.
template <class T, class S>
concept JsonReadableFrom = JsonGrammarOf<T, S> || (std::same_as<S, JsonReader> && requires(JsonReader& in) {
                             { JsonRead<T>::read(in) } -> std::same_as<JsonResult<T>>;
                           });
template <class T>
concept CompactReadable = JsonGrammarOf<T, JsonCompact>;

// One value of T into `value` (which holds its type's defaults).
template <class T, class S>
  requires JsonReadableFrom<T, S>
typename S::Step json_read_into(S& in, T& value) {
  if constexpr (JsonGrammarOf<T, S>) {
    return JsonGrammar<T>::read(in, value);
  } else {
    auto read = JsonRead<T>::read(in);
    if (!read) return std::unexpected(std::move(read).error());
    value = std::move(*read);
    return {};
  }
}

template <class T>
bool JsonCompact::member(bool& any, JsonMember<T> field) {
  if (!take_key(field.name, any)) return field.presence != JsonPresence::required;
  any = true;
  return json_read_into(*this, field.target);
}

// ---------------------------------------------------------------------------------------------
// Grammars of the primitive types and containers

template <>
struct JsonGrammar<bool> {
  template <class S>
  static typename S::Step read(S& in, bool& value) {
    return in.boolean(value);
  }
};
template <std::integral T>
  requires(!std::same_as<T, bool>)
struct JsonGrammar<T> {
  template <class S>
  static typename S::Step read(S& in, T& value) {
    return in.integer(value);
  }
};
template <>
struct JsonGrammar<std::string> {
  template <class S>
  static typename S::Step read(S& in, std::string& value) {
    return in.string(value);
  }
};
template <class T>
struct JsonGrammar<std::optional<T>> {
  template <class S>
    requires JsonReadableFrom<T, S>
  static typename S::Step read(S& in, std::optional<T>& value) {
    bool is_null = false;
    if (auto ok = in.null(is_null); !ok) return ok;
    if (is_null) {
      value.reset();
      return S::ok();
    }
    return json_read_into(in, value.emplace());
  }
};
// The elements replace what the vector held.
template <class T>
struct JsonGrammar<std::vector<T>> {
  template <class S>
    requires JsonReadableFrom<T, S>
  static typename S::Step read(S& in, std::vector<T>& value) {
    value.clear();
    return in.sequence("a sequence", [&value](S& element) { return json_read_into(element, value.emplace_back()); });
  }
};

// The strict reader of a type with a grammar.
template <class T>
  requires JsonGrammarOf<T, JsonReader>
struct JsonRead<T> {
  static JsonResult<T> read(JsonReader& in) {
    T value{};
    if (auto ok = JsonGrammar<T>::read(in, value); !ok) return std::unexpected(std::move(ok).error());
    return value;
  }
};
template <>
struct JsonRead<double> {
  static JsonResult<double> read(JsonReader& in) { return in.read_f64(); }
};
template <>
struct JsonRead<Json> {
  static JsonResult<Json> read(JsonReader& in) { return in.read_value(); }
};

// A plain enumeration whose enumerators are numbered as their names stand in `names` (declaration
// order): read as `read_unit_variant` does, answered as the enumerator.
template <class E, std::size_t N>
  requires std::is_enum_v<E>
JsonResult<E> read_json_enum(JsonReader& in, const std::array<std::string_view, N>& names) {
  E value{};
  if (auto ok = in.enumeration(std::span<const std::string_view>(names), value); !ok) {
    return std::unexpected(std::move(ok).error());
  }
  return value;
}

// ---------------------------------------------------------------------------------------------
// Entry points

// Reads one whole text as T (only whitespace may follow the value).
template <class T, class F>
JsonResult<T> from_json_text(std::string_view text, F&& read) {
  JsonReader in(text);
  auto value = std::invoke(std::forward<F>(read), in);
  if (!value) return std::unexpected(std::move(value).error());
  if (auto end = in.finish(); !end) return std::unexpected(std::move(end).error());
  if constexpr (std::is_void_v<T>) {
    return {};
  } else {
    return std::move(*value);
  }
}
// Whether the whole text reads on the compact path into `value` (which holds its defaults). When it
// does not, `value` may hold part of what was read.
template <CompactReadable T>
bool read_compact_text(std::string_view text, T& value) {
  JsonCompact compact(text);
  return JsonGrammar<T>::read(compact, value) && compact.at_end();
}

// A type with a grammar the compact path reads is read there first (see above).
template <class T>
JsonResult<T> from_json_text(std::string_view text) {
  if constexpr (CompactReadable<T>) {
    T value{};
    if (read_compact_text(text, value)) return value;
  }
  return from_json_text<T>(text, read_json<T>);
}

// Reads a value in memory as T.
template <class T, class F>
JsonResult<T> from_json_value(const Json& value, F&& read) {
  JsonReader in(value);
  return std::invoke(std::forward<F>(read), in);
}
template <class T>
JsonResult<T> from_json_value(const Json& value) {
  return from_json_value<T>(value, read_json<T>);
}

// Strict reading of a whole text into a value: a key given twice, invalid UTF-8, a number beyond
// the range of a double, anything after the value: all refused as CoreError::Serialization with
// the reader's text.
Result<Json> parse_json(std::string_view text);

// ---------------------------------------------------------------------------------------------
// Record members

// A required member read by its type's reader.
template <class T>
JsonField json_field(std::string_view name, T& target) {
  return {name, JsonPresence::required, [&target](JsonReader& in) -> JsonResult<void> {
            auto value = read_json<T>(in);
            if (!value) return std::unexpected(std::move(value).error());
            target = std::move(*value);
            return {};
          }};
}
// An optional member: absent or null leaves none.
template <class T>
JsonField json_field(std::string_view name, std::optional<T>& target) {
  return {name, JsonPresence::optional, [&target](JsonReader& in) -> JsonResult<void> {
            auto value = read_json<std::optional<T>>(in);
            if (!value) return std::unexpected(std::move(value).error());
            target = std::move(*value);
            return {};
          }};
}
// A member that may be absent (also at the end of the array form); the target keeps its value then.
template <class T>
JsonField json_defaulted_field(std::string_view name, T& target) {
  JsonField field = json_field(name, target);
  field.presence = JsonPresence::defaulted;
  return field;
}
// A member read by a function of the caller's (a lambda binding at most two references).
template <class F>
JsonField json_field_with(std::string_view name, JsonPresence presence, F read) {
  return {name, presence, JsonMemberRead(read)};
}
// A member of a record being read afresh, read straight into its place.
template <class T>
JsonField json_member_field(JsonMember<T> member) {
  return {member.name, member.presence, [&target = member.target](JsonReader& in) { return json_read_into(in, target); }};
}

// ---------------------------------------------------------------------------------------------
// Template members

template <std::integral T>
  requires(!std::same_as<T, bool>)
JsonResult<T> JsonReader::read_integer() {
  constexpr std::string_view name = integer_name(std::is_signed_v<T>, sizeof(T));
  auto number = read_number(name);
  if (!number) return std::unexpected(std::move(number).error());
  using Limits = std::numeric_limits<T>;
  switch (number->kind) {
    case Number::Unsigned:
      if (number->u <= static_cast<std::uint64_t>(Limits::max())) return static_cast<T>(number->u);
      return std::unexpected(place(json_error::invalid_value(json_found::integer(number->u), name)));
    case Number::Signed:
      if (number->i >= static_cast<std::int64_t>(Limits::min()) &&
          (number->i < 0 || static_cast<std::uint64_t>(number->i) <= static_cast<std::uint64_t>(Limits::max()))) {
        return static_cast<T>(number->i);
      }
      return std::unexpected(place(json_error::invalid_value(json_found::integer(number->i), name)));
    case Number::Float:
      break;
  }
  return std::unexpected(place(json_error::invalid_type(json_found::floating(number->f), name)));
}

template <class F>
auto JsonReader::read_string_as(std::string_view expected, F&& convert)
    -> JsonResult<typename std::invoke_result_t<F, std::string_view>::value_type> {
  auto text = read_string_view(expected);
  if (!text) return std::unexpected(std::move(text).error());
  auto value = std::invoke(std::forward<F>(convert), *text);
  if (!value) return std::unexpected(place(json_error::custom(std::string(value.error()))));
  return std::move(*value);
}

template <std::integral T>
  requires(!std::same_as<T, bool>)
JsonReader::Step JsonReader::integer(T& out) {
  auto value = read_integer<T>();
  if (!value) return std::unexpected(std::move(value).error());
  out = *value;
  return {};
}

template <class T, class Parse, class Refusal>
JsonReader::Step JsonReader::string_as(std::string_view expected, T& value, Parse&& parse, Refusal&& refusal) {
  auto text = read_string_view(expected);
  if (!text) return std::unexpected(std::move(text).error());
  auto parsed = std::invoke(std::forward<Parse>(parse), *text);
  if (!parsed) {
    return std::unexpected(place(json_error::custom(std::string(std::invoke(std::forward<Refusal>(refusal), *text, parsed)))));
  }
  value = std::move(*parsed);
  return {};
}

template <class F>
JsonReader::Step JsonReader::sequence(std::string_view expected, F&& element) {
  return read_seq(expected, element);
}

template <class... T>
JsonReader::Step JsonReader::record(const JsonRecord& shape, JsonMember<T>... members) {
  const std::array<JsonField, sizeof...(T)> fields{json_member_field(members)...};
  return read_record(shape, fields);
}

template <class E>
JsonReader::Step JsonReader::enumeration(std::span<const std::string_view> names, E& value) {
  auto index = read_unit_variant(names);
  if (!index) return std::unexpected(std::move(index).error());
  value = static_cast<E>(*index);
  return {};
}

}  // namespace korvanta
