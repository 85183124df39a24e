#include "core/accounting/export_manifest.hpp"

#include "base/sha256.hpp"

namespace korvanta::core::accounting {

JsonResult<ExportConfiguration> read_export_configuration(JsonReader& in) {
  ExportConfiguration c;
  auto done = in.read_record({"ExportConfiguration"},
                             {
                                 json_field("csv_format", c.csv_format),
                                 json_field("csv_format_version", c.csv_format_version),
                                 json_field("account_mapping", c.account_mapping),
                                 json_field("account_mapping_version", c.account_mapping_version),
                             });
  if (!done) return std::unexpected(std::move(done).error());
  return c;
}

OrderedJson write_export_configuration(const ExportConfiguration& configuration) {
  OrderedJson json = OrderedJson::object();
  json["csv_format"] = write_csv_format(configuration.csv_format);
  json["csv_format_version"] = configuration.csv_format_version;
  json["account_mapping"] =
      configuration.account_mapping ? write_account_mapping(*configuration.account_mapping) : OrderedJson(nullptr);
  json["account_mapping_version"] = configuration.account_mapping_version;
  return json;
}

std::string configuration_sha256(const ExportConfiguration& configuration) {
  return sha256_hex(to_compact_text(write_export_configuration(configuration)));
}

OrderedJson write_export_manifest(const ExportManifest& m) {
  OrderedJson sources = OrderedJson::array();
  for (const auto& source : m.sources) sources.push_back(write_source_ref(source));
  OrderedJson reexport_of = OrderedJson::array();
  for (const auto& id : m.reexport_of) reexport_of.push_back(uuid_string(id));

  OrderedJson json = OrderedJson::object();
  json["id"] = uuid_string(m.id);
  json["organization_id"] = uuid_string(m.organization_id);
  json["provider"] = m.provider;
  json["format_version"] = m.format_version;
  json["request"] = write_export_request(m.request);
  json["configuration"] = write_export_configuration(m.configuration);
  json["configuration_sha256"] = m.configuration_sha256;
  json["validation"] = write_validation_report(m.validation);
  json["totals"] = write_reconciliation_totals(m.totals);
  json["row_count"] = m.row_count;
  json["sources"] = std::move(sources);
  json["file_name"] = m.file_name;
  json["content_sha256"] = m.content_sha256;
  json["reexport_of"] = std::move(reexport_of);
  json["created_at"] = fmt_timestamp(m.created_at);
  json["created_by"] = uuid_string(m.created_by);
  json["device_id"] = uuid_string(m.device_id);
  return json;
}

std::string write_export_manifest_json(const ExportManifest& manifest) {
  return to_compact_text(write_export_manifest(manifest));
}

JsonResult<ExportManifest> read_export_manifest(JsonReader& in) {
  ExportManifest m;
  auto done = in.read_record({"ExportManifest"}, {
                                                     json_field("id", m.id),
                                                     json_field("organization_id", m.organization_id),
                                                     json_field("provider", m.provider),
                                                     json_field("format_version", m.format_version),
                                                     json_field("request", m.request),
                                                     json_field("configuration", m.configuration),
                                                     json_field("configuration_sha256", m.configuration_sha256),
                                                     json_field("validation", m.validation),
                                                     json_field("totals", m.totals),
                                                     json_field("row_count", m.row_count),
                                                     json_field("sources", m.sources),
                                                     json_field("file_name", m.file_name),
                                                     json_field("content_sha256", m.content_sha256),
                                                     json_field("reexport_of", m.reexport_of),
                                                     json_field("created_at", m.created_at),
                                                     json_field("created_by", m.created_by),
                                                     json_field("device_id", m.device_id),
                                                 });
  if (!done) return std::unexpected(std::move(done).error());
  return m;
}

JsonResult<ExportManifest> read_export_manifest_json(std::string_view text) {
  return from_json_text<ExportManifest>(text, read_export_manifest);
}

}  // namespace korvanta::core::accounting
