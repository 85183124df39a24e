/*
 * Reads only the four attachment columns a report needs, one ReportPhotoFile per row. The reader
 * stops at the first column that does not read and passes its error on.
 */
#include "store/queries/report_photos.hpp"

#include "store/column.hpp"
#include "store/rows/record_query.hpp"

namespace korvanta::store {

namespace {

ColumnResult<ReportPhotoFile> read_report_photo(const Row& row) {
  ReportPhotoFile photo;
  auto panel = row.optional_text("panel");
  if (!panel) return std::unexpected(std::move(panel).error());
  // The check above catches a failed read; this one tells NULL apart, which leaves the photo
  // without a panel.
  if (*panel) {
    photo.panel = parse_panel(**panel);
    // A stored text that parse_panel does not know fails the row, so it is not mistaken for a
    // photo without a panel.
    if (!photo.panel) return std::unexpected(ColumnError::conversion(0, invalid_stored_value("panel", **panel).message()));
  }
  auto caption = row.optional_text("caption");
  if (!caption) return std::unexpected(std::move(caption).error());
  photo.caption = std::move(*caption);
  auto name = row.text("original_name");
  if (!name) return std::unexpected(std::move(name).error());
  photo.original_name = std::move(*name);
  auto sha256 = row.text("sha256");
  if (!sha256) return std::unexpected(std::move(sha256).error());
  photo.sha256 = std::move(*sha256);
  return photo;
}

}  // namespace

Result<std::vector<ReportPhotoFile>> list_report_photo_files(Connection connection, const Identifier& organization_id,
                                                             const Identifier& job_id) {
  // The reader fetches these columns by name, so the select list must keep all four.
  auto stmt = TRY(connection.prepare(
      "SELECT panel, caption, original_name, sha256 FROM attachment WHERE organization_id = ?1 AND job_id = ?2 "
      "AND archived_at IS NULL ORDER BY created_at, id"));
  TRY(stmt.bind(1, uuid_string(organization_id)));
  TRY(stmt.bind(2, uuid_string(job_id)));
  return read_all_records<ReportPhotoFile>(stmt, read_report_photo);
}

}  // namespace korvanta::store
