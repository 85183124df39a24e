#include "core/document_settings.hpp"

#include "core/services/helpers.hpp"
#include "core/services/operation_frame.hpp"
#include "core/text_rules.hpp"
#include "store/records/enum_keys.hpp"

namespace korvanta::core {

namespace {

Json optional_text_value(const std::optional<std::string>& text) { return text ? Json(*text) : Json(nullptr); }

}  // namespace

JsonResult<ImageRef> read_image_ref(JsonReader& in) {
  ImageRef image;
  TRY(in.read_record({"ImageRef"}, {json_field("sha256", image.sha256), json_field("media_type", image.media_type)}));
  return image;
}

JsonResult<DocumentSettings> read_document_settings(JsonReader& in) {
  DocumentSettings settings;
  TRY(in.read_record({"DocumentSettings"},
                     {json_defaulted_field("logo", settings.logo),
                      json_defaulted_field("repair_order_terms", settings.repair_order_terms),
                      json_defaulted_field("estimate_note", settings.estimate_note)}));
  return settings;
}

std::string image_ref_text(const ImageRef& image) {
  OrderedJson json = OrderedJson::object();
  json["sha256"] = image.sha256;
  json["media_type"] = store::key_of(image.media_type);
  return to_compact_text(json);
}

Json document_settings_value(const DocumentSettings& settings) {
  Json logo = nullptr;
  if (settings.logo) logo = {{"media_type", store::key_of(settings.logo->media_type)}, {"sha256", settings.logo->sha256}};
  return {{"estimate_note", optional_text_value(settings.estimate_note)},
          {"logo", std::move(logo)},
          {"repair_order_terms", optional_text_value(settings.repair_order_terms)}};
}

std::string document_settings_answer_text(const VersionedValue<DocumentSettings>& settings) {
  const DocumentSettings& value = settings.value;
  OrderedJson inner = OrderedJson::object();
  inner["logo"] = value.logo ? OrderedJson::parse(image_ref_text(*value.logo)) : OrderedJson(nullptr);
  inner["repair_order_terms"] = value.repair_order_terms ? OrderedJson(*value.repair_order_terms) : OrderedJson(nullptr);
  inner["estimate_note"] = value.estimate_note ? OrderedJson(*value.estimate_note) : OrderedJson(nullptr);
  OrderedJson json = OrderedJson::object();
  json["settings"] = std::move(inner);
  json["version"] = settings.version ? OrderedJson(*settings.version) : OrderedJson(nullptr);
  return to_compact_text(json);
}

Result<VersionedValue<DocumentSettings>> load_document_settings(store::Transaction& tx,
                                                                const Identifier& organization_id) {
  auto stored = TRY(load_setting<DocumentSettings>(tx, organization_id, kDocumentSettingsKey, read_document_settings));
  if (!stored) return VersionedValue<DocumentSettings>{DocumentSettings{}, std::nullopt};
  return std::move(*stored);
}

Result<DocumentSettings> validate_document_settings(DocumentSettings settings) {
  settings.repair_order_terms = trim_optional(std::move(settings.repair_order_terms));
  settings.estimate_note = trim_optional(std::move(settings.estimate_note));
  FieldErrors errors;
  check_length(errors, "repair_order_terms", settings.repair_order_terms, max_repair_order_terms_chars);
  check_length(errors, "estimate_note", settings.estimate_note, max_estimate_note_chars);
  TRY(into_validation_result(std::move(errors)));
  return settings;
}

Result<std::uint64_t> document_settings_update(store::Transaction& tx, const store::OperationContext& context,
                                               const Identifier& operation_id,
                                               std::optional<std::uint64_t> expected_version,
                                               const DocumentSettings& settings) {
  const Json request = {{"expected_version", expected_version_value(expected_version)},
                        {"settings", document_settings_value(settings)}};
  return run_action(tx, context, operation_id, kUpdateDocumentSettingsAction, request,
                    [&](ActionScope& scope) -> Result<std::uint64_t> {
                      const DocumentSettings valid = TRY(validate_document_settings(settings));
                      return save_setting(scope, kDocumentSettingsKey, document_settings_value(valid),
                                          expected_version);
                    });
}

}  // namespace korvanta::core
