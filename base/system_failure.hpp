// A failure of what lies beneath the program, told in that system's own words: the operating
// system (a folder, a file, a socket, a thread), a library the program hands a task to (the
// desktop's opener, the credential store, fontconfig and pango, libjpeg, the network library), or
// a service it asks (the update service and the package it offers). Nothing takes the text apart;
// it is shown whole by the caller that knows what was being done: a command as the message of the
// error it answers with the code it knows ({io, "open_failed", text}, {email,
// "secure_storage_unavailable", ...}, {update, "update_failed", text}), the renderer as a layout
// failure ("fonts unavailable: ..."), the store as a storage error ("encode thumbnail: ..."), the
// start-up as the line the program prints before it ends. It is a type of its own so that a
// signature says what comes back across a layer, and no other text is passed on as one.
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
