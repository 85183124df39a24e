// A failure of the system beneath the program, told in that system's own words: the operating
// system (a folder, a file), the desktop's opener, the credential store. Nothing takes the text
// apart; it is shown whole, as the message of the error a command answers with the code the
// command knows ({io, "open_failed", text}, {email, "secure_storage_unavailable", ...}). It is a
// type of its own so that a signature says what comes back across a layer, and no other text is
// passed on as one.
#pragma once

#include "base/expected.hpp"
#include <string>

namespace korvanta {

struct SystemFailure {
  std::string text;
  friend bool operator==(const SystemFailure&, const SystemFailure&) = default;
};

template <class T>
using SystemResult = Expected<T, SystemFailure>;

}  // namespace korvanta
