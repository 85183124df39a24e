// The one pipeline of an accounting export, run by the preview in a read transaction and again
// by the export action inside its write transaction, so that what is stored is rebuilt from the
// data of that moment. Building never writes: settings, sources and rows in, a report, totals
// and the CSV bytes out.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/error.hpp"
#include "core/accounting/export_manifest.hpp"
#include "core/accounting/export_rows.hpp"
#include "core/accounting/reconciliation.hpp"
#include "store/rows/accounting_export_rows.hpp"
#include "store/transaction.hpp"
#include "store/workspace.hpp"

namespace korvanta::core::accounting {

struct BuiltExport {
  ExportConfiguration configuration;
  std::string configuration_sha256;
  ValidationReport validation;
  ReconciliationTotals totals;  // from the sources
  std::vector<SourceRef> sources;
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
                                            const ExportRequest& request);

struct ExportPreview {
  ExportRequest request;
  BuiltExport built;
  std::string content_sha256;
};

Result<ExportPreview> build_export_preview(store::Transaction& tx, const store::OperationContext& context,
                                           const ExportRequest& request);
// {request, row_count, totals, validation, previous_exports, file_name, content_sha256}: neither
// the configuration nor the sources nor the bytes.
std::string export_preview_text(const ExportPreview& preview);

}  // namespace korvanta::core::accounting
