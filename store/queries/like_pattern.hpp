// The one search rule of the lists: a user's text becomes a LIKE pattern that matches every value
// containing it, with the user's "%", "_" and "\" matching only themselves.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace korvanta::store {

// Trims Unicode white space at both ends, doubles every backslash, then puts a backslash before
// every "%" and "_", and wraps the result in "%". Statements use it with `ESCAPE '\'`.
std::string escape_like_pattern(std::string_view text);
// The pattern of a list's search, which binds NULL without one.
std::optional<std::string> search_pattern(std::optional<std::string_view> search);

}  // namespace korvanta::store
