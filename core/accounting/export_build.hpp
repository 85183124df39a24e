// The one pipeline of an accounting export, run by the preview in a read transaction and again
// by the export action inside its write transaction, so that what is stored is rebuilt from the
// data of that moment. Building never writes: settings, sources and rows in, a report, totals
// and the CSV bytes out.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "base/error.hpp"
#include "core/accounting/export_manifest.hpp"
#include "core/accounting/export_rows.hpp"
#include "core/accounting/reconciliation.hpp"
#include "store/records/field_table.hpp"
#include "store/rows/accounting_export_rows.hpp"
#include "store/transaction.hpp"
#include "store/workspace.hpp"

namespace korvanta::core::accounting {

struct BuiltExport {
  store::ExportConfiguration configuration;
  std::string configuration_sha256;
  store::ValidationReport validation;
  store::ReconciliationTotals totals;  // from the sources
  std::vector<store::SourceRef> sources;
  std::string content;  // the file's bytes, byte order mark included
  std::vector<store::PreviousExport> previous_exports;  // oldest first
  std::string file_name;
  std::uint64_t row_count = 0;
};

// In this order, the first error ending it: the period, the CSV format, the account mapping, the
// configuration hash, the documents, the payments (only when asked) with their documents, the
// rows, the reconciliation, the warnings of earlier-period cancellations and earlier exports,
// the CSV text, the file name. Issues never fail the build.
Result<BuiltExport> build_accounting_export(store::Transaction& tx, const store::OperationContext& context,
                                            const store::ExportRequest& request);

struct ExportPreview {
  store::ExportRequest request;
  BuiltExport built;
  std::string content_sha256;
};

Result<ExportPreview> build_export_preview(store::Transaction& tx, const store::OperationContext& context,
                                           const store::ExportRequest& request);
// {request, row_count, totals, validation, previous_exports, file_name, content_sha256}: neither
// the configuration nor the sources nor the bytes (the field lists below).
std::string export_preview_text(const ExportPreview& preview);

}  // namespace korvanta::core::accounting

namespace korvanta::store {

template <>
struct RecordFields<PreviousExport> {
  using V = PreviousExport;
  static constexpr std::string_view name = "PreviousExport";
  static constexpr std::tuple fields{member_field<&V::id>("id"), member_field<&V::created_at>("created_at"),
                                     member_field<&V::file_name>("file_name")};
};

template <>
struct RecordFields<core::accounting::ExportPreview> {
  using V = core::accounting::ExportPreview;
  using Built = core::accounting::BuiltExport;
  static constexpr std::string_view name = "ExportPreview";
  static constexpr std::tuple fields{
      member_field<&V::request>("request"),
      member_field<&V::built, &Built::row_count>("row_count"),
      member_field<&V::built, &Built::totals>("totals"),
      member_field<&V::built, &Built::validation>("validation"),
      member_field<&V::built, &Built::previous_exports>("previous_exports"),
      member_field<&V::built, &Built::file_name>("file_name"),
      member_field<&V::content_sha256>("content_sha256"),
  };
};

}  // namespace korvanta::store
