// The e-mail settings and templates as stored: their loaders and the two write actions that
// replace each as a whole under the operation frame, and the setup the settings screen shows.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "base/error.hpp"
#include "base/identifier.hpp"
#include "core/email/email_settings.hpp"
#include "core/email/email_templates.hpp"
#include "core/services/versioned_value.hpp"
#include "store/records/case_document_kind.hpp"
#include "store/records/field_table.hpp"
#include "store/store.hpp"
#include "store/transaction.hpp"
#include "store/workspace.hpp"

namespace korvanta::core {

// Inside the caller's transaction. There are no default settings: none until the first save. The
// stored value is read as it is, never validated again; one that no longer reads is a
// Serialization error.
Result<std::optional<VersionedValue<store::EmailSettings>>> load_email_settings(store::Transaction& tx,
                                                                                const Identifier& organization_id);
// No row: no templates and no version.
Result<VersionedValue<store::EmailTemplates>> load_email_templates(store::Transaction& tx, const Identifier& organization_id);

// "email_settings.update": the settings as sent, validated and stored normalised under the
// expected version (none for the first save). The request holds the settings as sent, never the
// password. Answers the new version; a replay the version it answered then.
Result<std::uint64_t> email_settings_update(store::Transaction& tx, const store::OperationContext& context,
                                            const Identifier& operation_id,
                                            std::optional<std::uint64_t> expected_version,
                                            const store::EmailSettings& settings);
// "email_templates.update": likewise for the templates, stored trimmed.
Result<std::uint64_t> email_templates_update(store::Transaction& tx, const store::OperationContext& context,
                                             const Identifier& operation_id,
                                             std::optional<std::uint64_t> expected_version,
                                             const store::EmailTemplates& templates);

// What the settings screen shows at once.
struct EmailSetup {
  std::optional<VersionedValue<store::EmailSettings>> settings;
  // Whether the credential store holds a password; the password itself never comes here.
  bool password_set = false;
  VersionedValue<store::EmailTemplates> templates;
};

// Both settings, each in a read transaction of its own, on the store the caller holds.
Result<EmailSetup> read_email_setup(store::Store& store, const Identifier& organization_id, bool password_set);

// The read's answer: the settings and their version (both null before the first save), whether a
// password is stored, the templates and their version, the template in effect for each of the nine
// kinds in kind order and the six placeholders with their descriptions (its field list below).
struct EmailSetupAnswer {
  std::optional<store::EmailSettings> settings;
  std::optional<std::uint64_t> version;
  bool password_set = false;
  store::EmailTemplates templates;
  std::optional<std::uint64_t> templates_version;
  std::vector<std::pair<store::CaseDocumentKind, store::EmailTemplate>> effective;
  std::vector<std::pair<std::string, std::string>> placeholders;
};
std::string email_setup_text(const EmailSetup& setup);

}  // namespace korvanta::core

namespace korvanta::store {

template <>
struct RecordFields<core::EmailSetupAnswer> {
  using V = core::EmailSetupAnswer;
  static constexpr std::string_view name = "EmailSetup";
  static constexpr std::tuple fields{
      member_field<&V::settings>("settings"),
      member_field<&V::version>("version"),
      member_field<&V::password_set>("password_set"),
      member_field<&V::templates>("templates"),
      member_field<&V::templates_version>("templates_version"),
      member_field<&V::effective>("effective"),
      member_field<&V::placeholders>("placeholders"),
  };
};

}  // namespace korvanta::store
