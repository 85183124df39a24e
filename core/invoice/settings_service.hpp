// The two settings of invoicing: the configuration ("invoicing") and the line templates
// ("line_templates"), each with its own version, and the draft preview priced under the first. Their loaders run inside the caller's
// transaction; the two write actions run under the operation frame and answer the new version
// (a replay the version it answered then, however often the setting was saved since).
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "base/error.hpp"
#include "base/identifier.hpp"
#include "core/invoice/calculation.hpp"
#include "core/invoice/line_templates.hpp"
#include "core/services/versioned_value.hpp"
#include "store/records/invoicing_config.hpp"
#include "store/transaction.hpp"
#include "store/workspace.hpp"

namespace korvanta::core::invoice {

inline constexpr std::string_view kInvoicingConfigKey = "invoicing";
inline constexpr std::string_view kLineTemplatesKey = "line_templates";
inline constexpr std::string_view kUpdateInvoicingConfigAction = "invoicing_config.update";
inline constexpr std::string_view kUpdateLineTemplatesAction = "line_templates.update";
inline constexpr std::string_view kInvoicingNotConfigured = "invoicing_not_configured";

// The stored configuration as it reads (not validated again), always with its row's version;
// none without a row.
Result<std::optional<VersionedValue<store::InvoicingConfig>>> find_invoicing_config(store::Transaction& tx,
                                                                            const store::OperationContext& context);
// The same for every user that cannot go on without one: no row is the rule
// "invoicing_not_configured".
Result<VersionedValue<store::InvoicingConfig>> load_invoicing_config(store::Transaction& tx,
                                                              const store::OperationContext& context);
// The draft lines priced as they were read (neither validated nor normalised) under the stored
// configuration; nothing is written.
Result<DraftPreview> preview_draft(store::Transaction& tx, const store::OperationContext& context,
                                   std::span<const store::DraftLine> lines);

// No row: no templates and no version.
Result<VersionedValue<store::LineTemplates>> load_line_templates(store::Transaction& tx, const Identifier& organization_id);

// "invoicing_config.update": the configuration validated and normalised, stored under the
// expected version (none: only the first save). The request holds the configuration as sent.
Result<std::uint64_t> invoicing_config_update(store::Transaction& tx, const store::OperationContext& context,
                                              const Identifier& operation_id,
                                              std::optional<std::uint64_t> expected_version, store::InvoicingConfig config);
// "line_templates.update": the same for the templates.
Result<std::uint64_t> line_templates_update(store::Transaction& tx, const store::OperationContext& context,
                                            const Identifier& operation_id,
                                            std::optional<std::uint64_t> expected_version, store::LineTemplates templates);

// The answers of the reads: {"config","version"} or null while nothing is stored;
// {"templates","version"} with a null version before the first save.
using InvoicingConfigAnswer = StoredSettingAnswer<"config", store::InvoicingConfig>;
using LineTemplatesAnswer = SettingAnswer<"templates", store::LineTemplates>;
std::string invoicing_config_answer(const std::optional<VersionedValue<store::InvoicingConfig>>& config);
std::string line_templates_answer(const VersionedValue<store::LineTemplates>& templates);

}  // namespace korvanta::core::invoice
