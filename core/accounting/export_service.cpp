/*
 * Carries an export from request to stored record inside run_action: build, three refusals,
 * manifest, database rows, change record, answer. manifest_of moves parts of the build into the
 * manifest, so the refusals come before it, and store_export takes the bytes that stayed behind.
 * The manifest is turned into JSON once, and that one value feeds the stored text, the change
 * payload and the answer. The account mapping is kept apart from this as a versioned setting, read
 * and replaced through the shared setting helpers.
 */
#include "core/accounting/export_service.hpp"

#include "base/sha256.hpp"
#include "core/accounting/export_build.hpp"
#include "core/services/helpers.hpp"
#include "store/rows/accounting_export_rows.hpp"

namespace korvanta::core::accounting {

namespace {

// Takes over everything of the build but its bytes, which stay for the caller to store.
store::ExportManifest manifest_of(const store::OperationContext& context, const store::ExportRequest& request, BuiltExport& built) {
  store::ExportManifest m;
  // A new id for each export, a confirmed re-export included; the earlier ones are only linked
  // through reexport_of.
  m.id = new_id();
  m.organization_id = context.organization_id;
  m.provider = std::string(store::kGenericCsvProvider);
  m.request = request;
  m.configuration = std::move(built.configuration);
  m.configuration_sha256 = std::move(built.configuration_sha256);
  m.validation = std::move(built.validation);
  m.totals = std::move(built.totals);
  m.row_count = built.row_count;
  m.sources = std::move(built.sources);
  m.file_name = std::move(built.file_name);
  // Hashed from the same bytes that store_export writes, so the hash describes the stored content.
  m.content_sha256 = sha256_hex(built.content);
  for (const auto& earlier : built.previous_exports) m.reexport_of.push_back(earlier.id);
  m.created_at = context.at;
  m.created_by = context.actor_id;
  m.device_id = context.device_id;
  return m;
}

// The payload carries the whole manifest, the details a short extract of it. Without earlier
// exports reexport_of is an empty array, not a missing key.
ChangeRecord export_change(const store::ExportManifest& manifest, const OrderedJson& written) {
  Json reexport_of = Json::array();
  for (const auto& id : manifest.reexport_of) reexport_of.push_back(uuid_string(id));
  Json details = Json::object();
  details["file_name"] = manifest.file_name;
  details["rows"] = manifest.row_count;
  details["reexport_of"] = std::move(reexport_of);
  // The version is fixed at 1 because the entity id is new with each export.
  return ChangeRecord{
      .entity_type = EntityType::accounting_export,
      .entity_id = uuid_string(manifest.id),
      .entity_version = 1,
      .operation = ChangeOperation::upsert,
      .action = ChangeAction::exported,
      .payload = Json(written),
      .details = std::move(details),
  };
}

// The row of the export with the manifest's text (made once by the caller) and the bytes, then
// one item per source, in order.
Result<void> store_export(store::Transaction& tx, const store::ExportManifest& manifest, std::string_view manifest_text,
                          std::string_view content) {
  std::vector<store::ExportItem> items;
  items.reserve(manifest.sources.size());
  for (const store::SourceRef& source : manifest.sources) {
    // The enum's number is the index, so kSourceTypeKeys has to list its keys in the order of
    // SourceType.
    items.push_back({store::kSourceTypeKeys[static_cast<std::size_t>(source.source_type)], source.source_id,
                     source.reference});
  }
  return store::insert_accounting_export(tx,
                                         store::ExportRow{.id = manifest.id,
                                                          .organization_id = manifest.organization_id,
                                                          .provider = manifest.provider,
                                                          .period_from = manifest.request.period_from,
                                                          .period_to = manifest.request.period_to,
                                                          .manifest = manifest_text,
                                                          .file_name = manifest.file_name,
                                                          .content = content,
                                                          .content_sha256 = manifest.content_sha256,
                                                          .created_at = manifest.created_at,
                                                          .created_by = manifest.created_by,
                                                          .device_id = manifest.device_id},
                                         items);
}

}  // namespace

Result<std::optional<VersionedValue<store::AccountMapping>>> load_account_mapping(store::Transaction& tx,
                                                                                  const Identifier& organization_id) {
  return load_setting<store::AccountMapping>(tx, organization_id, kAccountMappingKey);
}

Result<std::uint64_t> account_mapping_update(store::Transaction& tx, const store::OperationContext& context,
                                             const Identifier& operation_id,
                                             std::optional<std::uint64_t> expected_version,
                                             const store::AccountMapping& mapping) {
  // Validation sits in the callback, so its error ends the callback through TRY, and on success
  // the value handed on is the one validate_account_mapping returned.
  return update_setting(tx, context, operation_id, kUpdateAccountMappingAction, expected_version, "mapping",
                        Json(OrderedJson(mapping)), kAccountMappingKey, [&]() -> Result<Json> {
                          return Json(OrderedJson(TRY(validate_account_mapping(mapping))));
                        });
}

Result<ExecutedExport> accounting_export_csv(store::Transaction& tx, const store::OperationContext& context,
                                             const Identifier& operation_id, const store::ExportRequest& request) {
  Json canonical = Json::object();
  canonical["request"] = request;
  return run_action(tx, context, operation_id, kExportCsvAction, canonical,
                    [&](ActionScope& scope) -> Result<ExecutedExport> {
                      BuiltExport built = TRY(build_accounting_export(scope.tx(), context, request));
                      // Errors are tested before the row count: when the only document has an
                      // unsupported snapshot version there are no rows but one error, and the
                      // answer is "export_has_errors", which points to the cause.
                      if (!built.validation.errors.empty()) return std::unexpected(CoreError::rule("export_has_errors"));
                      if (built.row_count == 0) return std::unexpected(CoreError::rule("nothing_to_export"));
                      // Earlier exports block only an unconfirmed request; with the confirmation
                      // the export goes on and their ids land in reexport_of.
                      if (!built.previous_exports.empty() && !request.confirm_reexport) {
                        return std::unexpected(CoreError::rule("records_already_exported"));
                      }
                      // This moves members out of built, so from here on only its content may
                      // still be read.
                      store::ExportManifest manifest = manifest_of(context, request, built);
                      const OrderedJson written(manifest);
                      std::string text = to_compact_text(written);
                      // The export is stored before its change is recorded; both go through the
                      // same scope, and a failure of either returns before an answer is made.
                      TRY(store_export(scope.tx(), manifest, text, built.content));
                      TRY(scope.record(export_change(manifest, written)));
                      // Moved only now, after store_export and export_change have read them.
                      return ExecutedExport{std::move(manifest), std::move(text)};
                    });
}

}  // namespace korvanta::core::accounting
