// The JSON value of a backup manifest, for an answer that carries it whole.
#pragma once

#include "base/json.hpp"
#include "store/backup/manifest.hpp"

namespace korvanta::store {

// The members in their written order; the compact text of this value is the manifest inside a
// command's answer.
OrderedJson manifest_value(const BackupManifest& manifest);

// A manifest as a member of another form (a backup's answer).
inline void to_json(OrderedJson& json, const BackupManifest& manifest) { json = manifest_value(manifest); }

}  // namespace korvanta::store
