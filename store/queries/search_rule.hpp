// The one search rule of the lists: a record matches when one of its searched columns contains the
// user's text, trimmed of Unicode white space at both ends, ASCII letters compared without regard
// to case and every other character ("%", "_", "\" and U+0000 among them) only as itself; a NULL
// column matches nothing.
//
// A statement tests each searched column as `instr(lower(column), lower(?n)) > 0`, both sides
// folded by the one function. LIKE cannot serve here: it reads its pattern and its value only up to
// the first U+0000, so a search holding one matched every row, and a value holding one hid the
// rest of its text.
#pragma once

#include <optional>
#include <string_view>

namespace korvanta::store {

// What a list binds for its search: the trimmed text, or none (bound as NULL) without a search.
std::optional<std::string_view> search_term(std::optional<std::string_view> search);

}  // namespace korvanta::store
