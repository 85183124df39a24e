// The open store's files root, where every door of the store to its files begins.
#pragma once

#include <filesystem>

#include "base/error.hpp"
#include "store/store.hpp"

namespace korvanta::store {

// The files root, or "attachments_unavailable" for a store opened without one: then nothing is
// read or written.
Result<std::filesystem::path> files_root_of(const Store& store);

}  // namespace korvanta::store
