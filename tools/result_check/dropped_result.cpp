// Compiled by CTest only, never linked: a result that is dropped does not compile, whichever of the
// layers' result types it is; one that is used, or dropped through `ignore_failure`, does.
#include <string>

#include "base/error.hpp"
#include "base/expected.hpp"
#include "base/json.hpp"

namespace probe {
korvanta::Result<void> save();
korvanta::JsonResult<int> read();
korvanta::Expected<int, std::string> parse();

#if defined(DROP_RESULT)
void caller() { save(); }
#elif defined(DROP_JSON_RESULT)
void caller() { read(); }
#elif defined(DROP_TEXT_ERROR)
void caller() { parse(); }
#else
korvanta::Result<void> caller() {
  korvanta::ignore_failure(parse(), "a probe: nothing depends on it");
  if (!read()) return std::unexpected(korvanta::CoreError::storage("unread"));
  TRY(save());
  return {};
}
#endif
}  // namespace probe
