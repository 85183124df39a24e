// The photos a photo report prints: the job's photos that are not archived, oldest first (equal
// instants by id), with what the report shows of each and the file it prints.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "base/error.hpp"
#include "base/identifier.hpp"
#include "store/records/panel.hpp"
#include "store/rows/connection.hpp"

namespace korvanta::store {

struct ReportPhotoFile {
  std::optional<Panel> panel;
  std::optional<std::string> caption;
  std::string original_name;
  std::string sha256;
};

Result<std::vector<ReportPhotoFile>> list_report_photo_files(Connection connection, const Identifier& organization_id,
                                                             const Identifier& job_id);

}  // namespace korvanta::store
