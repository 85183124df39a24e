// The one way to say that a record is not there: CoreError's NotFound, which every layer maps
// alike (desktop/command_error.hpp: {not_found, entity, its message}). A service that looked a
// record up by an id it was handed names the id: CoreError::not_found(entity, id), "{entity} {id}
// not found". A command that asks for the record its caller named leaves the id out, as the caller
// knows it: record_not_found(entity), "{entity} not found" (a NotFound with an empty id).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "base/error.hpp"

namespace korvanta {

inline CoreError record_not_found(std::string_view entity) { return CoreError::not_found(entity, std::string()); }

// The found record, or record_not_found(entity); an error of the look-up passes on unchanged.
template <class T>
Result<T> found_or_not_found(Result<std::optional<T>> found, std::string_view entity) {
  if (!found) return std::unexpected(std::move(found).error());
  if (!*found) return std::unexpected(record_not_found(entity));
  return std::move(**found);
}

}  // namespace korvanta
