// What a service answers when it refuses in the command's own words rather than with a CoreError:
// an argument the service judges ("invalid_date" quoting the caller's text), or a check whose
// message is the command's own ("tax code required"). A record the command named that is not
// there is no refusal but CoreError's NotFound (base/not_found.hpp). The command layer turns a
// Refusal into the command error of the same kind, code and message without field errors, and
// logs none; a CoreError beside it is mapped as every CoreError is.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

#include "base/date.hpp"
#include "base/error.hpp"
#include "base/expected.hpp"

namespace korvanta::core {

enum class RefusalKind : std::uint8_t { validation, rule, email };

struct Refusal {
  RefusalKind kind = RefusalKind::validation;
  std::string code;
  std::string message;
  friend bool operator==(const Refusal&, const Refusal&) = default;
};

using ServiceError = std::variant<CoreError, Refusal>;

// A CoreError converts on its own, so TRY passes the store's and the domain's errors on unchanged.
template <class T>
using ServiceResult = Expected<T, ServiceError>;

// A calendar date a command takes as text, judged where its refusal belongs among the others:
// "YYYY-MM-DD", else {validation, "invalid_date", the text quoted as every refusal quotes it}.
ServiceResult<Date> date_of_text(std::string_view text);

}  // namespace korvanta::core
