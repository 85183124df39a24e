/*
 * Builds an accounting export in memory from one period's documents and payments, reading through
 * the caller's transaction. build_accounting_export loads the configuration, has period_rows turn
 * the sources into reconciled rows, looks for earlier exports of the same sources and then writes
 * the CSV text. The steps share one BuiltExport and depend on their order: period_rows reads the
 * configuration from it and leaves totals and warnings in it. Failures end the build through TRY,
 * while warnings are only added to the validation report. The preview wraps the same build and
 * adds a hash of the content.
 */
#include "core/accounting/export_build.hpp"

#include <fmt/format.h>

#include <map>
#include <memory>

#include "base/date_fmt.hpp"
#include "base/sha256.hpp"
#include "core/accounting/csv_writer.hpp"
#include "core/services/helpers.hpp"
#include "store/queries/issued_documents.hpp"
#include "store/rows/payment_rows.hpp"
#include "store/rows/record_row_json.hpp"

namespace korvanta::core::accounting {

namespace {

// A setting that is absent is no error: the default format steps in, and its version stays unset
// because no stored row stands behind it. Only a failed load ends the export.
Result<store::ExportConfiguration> read_configuration(store::Transaction& tx, const Identifier& organization_id) {
  store::ExportConfiguration configuration;
  auto format = TRY(load_setting<store::CsvFormat>(tx, organization_id, kCsvFormatKey));
  if (format) {
    configuration.csv_format = std::move(format->value);
    configuration.csv_format_version = format->version;
  } else {
    configuration.csv_format = default_csv_format();
  }
  // Used as stored: a mapping is validated when it is saved, never again here.
  auto mapping = TRY(load_setting<store::AccountMapping>(tx, organization_id, kAccountMappingKey));
  // Without a stored mapping the configuration's mapping stays as initialized and the build goes
  // on.
  if (mapping) {
    configuration.account_mapping = std::move(mapping->value);
    configuration.account_mapping_version = mapping->version;
  }
  return configuration;
}

// Each payment with its document: one of the period's documents already read where it is one of
// them, else loaded once per document.
Result<std::vector<PaymentWithDocument>> payments_with_documents(
    store::Transaction& tx, const store::OperationContext& context, std::vector<store::Payment> payments,
    const std::shared_ptr<const std::vector<store::BookedDocument>>& period_documents) {
  if (payments.empty()) return std::vector<PaymentWithDocument>();
  std::map<Identifier, std::shared_ptr<const store::BookedDocument>> documents;
  for (const auto& document : *period_documents) {
    // This shared_ptr points at one element but shares ownership of the whole vector. No snapshot
    // is copied, and the vector lives as long as any pair still refers into it.
    documents.emplace(document.id, std::shared_ptr<const store::BookedDocument>(period_documents, &document));
  }
  std::vector<PaymentWithDocument> paired;
  paired.reserve(payments.size());
  for (auto& payment : payments) {
    // operator[] inserts a null pointer for an unknown id, and the load below fills that same
    // entry through the reference. Three payments on one document from outside the period thus
    // cause one load.
    auto& document = documents[payment.document_id];
    if (!document) {
      document = std::make_shared<const store::BookedDocument>(
          TRY(store::find_booked_document(tx, context.organization_id, payment.document_id)));
    }
    paired.push_back({std::move(payment), document});
  }
  return paired;
}

void add_earlier_period_warnings(store::ValidationReport& report, std::span<const store::BookedDocument> documents,
                                 const store::ExportRequest& request) {
  for (const auto& document : documents) {
    const auto& corrects = document.snapshot.corrects;
    if (document.kind != store::DocumentKind::cancellation || !corrects) continue;
    // Strictly earlier: for a period from 1 April, a cancelled document of 31 March is reported,
    // one of 1 April is not.
    if (corrects->issue_date < request.period_from) {
      push_missing_mapping_issue(report, "cancels_document_from_earlier_period",
                                 store::SourceRef{store::SourceType::issued_document, uuid_string(document.id),
                                                  document.document_number},
                                 corrects->document_number);
    }
  }
}

std::string export_file_name(const store::ExportRequest& request) {
  return fmt::format("korvanta-buchungen_{}_{}.csv", request.period_from, request.period_to);
}

// The rows of the period with their totals and warnings. The period's documents, each with its
// whole snapshot, are the largest thing an export holds: they are let go here, before the file's
// text is written from the rows.
Result<AccountingRowSet> period_rows(store::Transaction& tx, const store::OperationContext& context,
                                     const store::ExportRequest& request, BuiltExport& built) {
  const Identifier& organization = context.organization_id;
  const auto period_documents = std::make_shared<const std::vector<store::BookedDocument>>(
      TRY(store::list_booked_documents_in_period(tx, organization, request.period_from, request.period_to)));
  const std::vector<store::BookedDocument>& documents = *period_documents;
  std::vector<PaymentWithDocument> payments;
  // Left out, payments stay empty for the rows and the totals alike, so the two still reconcile.
  if (request.include_payments) {
    auto received = TRY(store::list_payments_in_period(tx, organization, request.period_from, request.period_to));
    payments = TRY(payments_with_documents(tx, context, std::move(received), period_documents));
  }

  AccountingRowSet set = TRY(accounting_rows(documents, payments, built.configuration.account_mapping));
  // Computed from the documents and payments, not from the rows, so that reconcile_export compares
  // two separate results. If it fails, the export ends before any text is written.
  built.totals = TRY(compute_source_totals(documents, payments));
  TRY(reconcile_export(built.totals, set.rows));

  // Must come before the earlier-period warnings, as the assignment replaces the whole report.
  built.validation = std::move(set.report);
  add_earlier_period_warnings(built.validation, documents, request);
  return set;
}

}  // namespace

Result<BuiltExport> build_accounting_export(store::Transaction& tx, const store::OperationContext& context,
                                            const store::ExportRequest& request) {
  // Checked first, so an invalid period is refused before anything is read.
  TRY(into_validation_result(validate_export_period(request)));
  const Identifier& organization = context.organization_id;
  BuiltExport built;
  built.configuration = TRY(read_configuration(tx, organization));
  built.configuration_sha256 = configuration_sha256(built.configuration);

  AccountingRowSet set = TRY(period_rows(tx, context, request, built));

  std::vector<std::string> source_ids;
  source_ids.reserve(set.sources.size());
  // The ids are copied because set.sources is still needed and moves into the result at the end.
  for (const auto& source : set.sources) source_ids.push_back(source.source_id);
  built.previous_exports = TRY(store::find_previous_exports(tx, organization, store::kGenericCsvProvider, source_ids));
  // Earlier exports add one warning with their number and do not stop this one.
  if (!built.previous_exports.empty()) {
    push_missing_mapping_issue(built.validation, "records_already_exported", std::nullopt,
                               fmt::format("{} earlier export(s)", built.previous_exports.size()));
  }

  built.content = write_accounting_csv(built.configuration.csv_format, set.rows);
  built.file_name = export_file_name(request);
  // Counts booking rows only; the header line is not included.
  built.row_count = set.rows.size();
  built.sources = std::move(set.sources);
  return built;
}

Result<ExportPreview> build_export_preview(store::Transaction& tx, const store::OperationContext& context,
                                           const store::ExportRequest& request) {
  ExportPreview preview{request, TRY(build_accounting_export(tx, context, request)), {}};
  // Hashes the finished text byte for byte, including the byte order mark where the format asks
  // for one, so a change of format changes the hash even when the bookings are the same.
  preview.content_sha256 = sha256_hex(preview.built.content);
  return preview;
}

std::string export_preview_text(const ExportPreview& preview) { return to_compact_text(OrderedJson(preview)); }

}  // namespace korvanta::core::accounting
