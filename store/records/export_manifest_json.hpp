// The JSON forms of the export manifest and its parts (export_manifest.hpp): what reads or writes
// a manifest, a request, a report or the totals includes this one.
#pragma once

#include "store/records/account_mapping_json.hpp"
#include "store/records/csv_format_json.hpp"
#include "store/records/export_manifest.hpp"
#include "store/records/record_json.hpp"
