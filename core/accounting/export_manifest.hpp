// The description of an executed export, stored beside its file. The manifest and its parts are
// the store's records (store/records/export_manifest.hpp); the accounting names them as its own
// and hashes the configuration an export was built with.
#pragma once

#include <string>

#include "core/accounting/account_mapping.hpp"
#include "core/accounting/csv_format.hpp"
#include "core/accounting/export_rows.hpp"
#include "core/accounting/reconciliation.hpp"
#include "store/records/export_manifest.hpp"
#include "store/records/export_manifest_json.hpp"

namespace korvanta::core::accounting {

// SHA-256 of the compact text in declaration order: not of a sorted value, so a stored setting's
// own key order never changes it.
std::string configuration_sha256(const store::ExportConfiguration& configuration);

}  // namespace korvanta::core::accounting
