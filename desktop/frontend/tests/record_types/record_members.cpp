// Writes the members of every JSON form that has a field list, as the back end's writers write
// them, for record_types.mjs to hold against the front end's record types (src/api/types.ts):
//
//   {"Job": {"type": "store::Job", "members": {"id": {"nullable": false, "omitted": false,
//            "defaulted": false}, …}}, "JobData": {…}, …}
//
// A form is named as its JSON reader names it (`RecordFields<T>::name`, the `data` argument by
// `data_name`), which is also the name of its interface. Of a member: `nullable`, written as null
// when none; `omitted`, left out of the text when none; `defaulted`, may be absent when read.
// `type` is the C++ type with the list, so that the script can tell a list missing here.
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>

#include "base/json.hpp"
#include "base/record_meta.hpp"
#include "core/document_settings.hpp"
#include "core/email/email_settings.hpp"
#include "core/email/email_templates.hpp"
#include "core/email/sent_email.hpp"
#include "core/invoice/calculation.hpp"
#include "core/invoice/config.hpp"
#include "core/invoice/document_number.hpp"
#include "core/invoice/line_templates.hpp"
#include "core/invoice/tax_code.hpp"
#include "core/payments/payment_reminder.hpp"
#include "core/payments/payments.hpp"
#include "core/payments/reminder_settings.hpp"
#include "core/pdr/settings.hpp"
#include "core/pdr/work_catalog.hpp"
#include "store/records/attachment.hpp"
#include "store/records/calculation_data.hpp"
#include "store/records/case_document.hpp"
#include "store/records/customer.hpp"
#include "store/records/document_snapshot.hpp"
#include "store/records/email_message.hpp"
#include "store/records/employee.hpp"
#include "store/records/estimate_item.hpp"
#include "store/records/export_manifest.hpp"
#include "store/records/invoice_draft.hpp"
#include "store/records/issued_document.hpp"
#include "store/records/issuer_profile.hpp"
#include "store/records/job.hpp"
#include "store/records/job_calculation.hpp"
#include "store/records/panel_entry.hpp"
#include "store/records/payment.hpp"
#include "store/records/payment_reminder.hpp"
#include "store/records/rates.hpp"
#include "store/records/vehicle.hpp"

namespace korvanta {
namespace {

template <class T>
inline constexpr bool is_optional = false;
template <class T>
inline constexpr bool is_optional<std::optional<T>> = true;

OrderedJson member(bool nullable, bool omitted, bool defaulted) {
  OrderedJson out = OrderedJson::object();
  out["nullable"] = nullable;
  out["omitted"] = omitted;
  out["defaulted"] = defaulted;
  return out;
}

// The fields of the list (only those of the `data` argument when `DataOnly`), then, for a versioned
// record's text, the metadata keys as their writer writes a record's metadata.
template <class T, bool DataOnly>
OrderedJson members_of() {
  OrderedJson members = OrderedJson::object();
  store::for_each_field<T>([&](const auto& field) {
    using F = std::remove_cvref_t<decltype(field)>;
    if constexpr (!DataOnly || F::role == store::FieldRole::data) {
      using Value = std::remove_cvref_t<decltype(store::field_of(std::declval<T&>(), field))>;
      members[std::string(field.name)] = member(is_optional<Value> && !field.omitted, field.omitted, field.defaulted);
    }
  });
  if constexpr (!DataOnly && store::FieldRecord<T>) {
    if constexpr (store::versioned<T>()) {
      OrderedJson meta = OrderedJson::object();
      write_record_meta(RecordMeta{}, meta);
      for (const auto& [key, value] : meta.items()) members[key] = member(value.is_null(), false, false);
    }
  }
  return members;
}

void add(OrderedJson& out, std::string_view name, const char* type, OrderedJson members) {
  if (out.contains(std::string(name))) {
    std::fprintf(stderr, "two field lists are named %.*s\n", static_cast<int>(name.size()), name.data());
    std::exit(1);
  }
  OrderedJson form = OrderedJson::object();
  form["type"] = type;
  form["members"] = std::move(members);
  out[std::string(name)] = std::move(form);
}

template <class T>
void add_forms(OrderedJson& out, const char* type) {
  add(out, store::RecordFields<T>::name, type, members_of<T, false>());
  if constexpr (requires { store::RecordFields<T>::data_name; }) {
    add(out, store::RecordFields<T>::data_name, type, members_of<T, true>());
  }
}

}  // namespace
}  // namespace korvanta

#define KORVANTA_FORMS(T) korvanta::add_forms<T>(out, #T)

int main() {
  using namespace korvanta;
  OrderedJson out = OrderedJson::object();
  KORVANTA_FORMS(store::Attachment);
  KORVANTA_FORMS(store::BankAccount);
  KORVANTA_FORMS(store::CalculatedLine);
  KORVANTA_FORMS(store::CalculationData);
  KORVANTA_FORMS(store::CaseDocument);
  KORVANTA_FORMS(store::CorrectedDocument);
  KORVANTA_FORMS(store::Customer);
  KORVANTA_FORMS(store::DocumentSnapshot);
  KORVANTA_FORMS(store::DocumentTotals);
  KORVANTA_FORMS(store::DraftLine);
  KORVANTA_FORMS(store::EmailMessage);
  KORVANTA_FORMS(store::EmailMessageData);
  KORVANTA_FORMS(store::Employee);
  KORVANTA_FORMS(store::EstimateItem);
  KORVANTA_FORMS(store::ExportConfiguration);
  KORVANTA_FORMS(store::ExportIssue);
  KORVANTA_FORMS(store::ExportManifest);
  KORVANTA_FORMS(store::ExportRequest);
  KORVANTA_FORMS(store::Incidentals);
  KORVANTA_FORMS(store::InvoiceDraft);
  KORVANTA_FORMS(store::IssuedDocument);
  KORVANTA_FORMS(store::IssuerProfile);
  KORVANTA_FORMS(store::Job);
  KORVANTA_FORMS(store::JobCalculation);
  KORVANTA_FORMS(store::PanelEntry);
  KORVANTA_FORMS(store::Payment);
  KORVANTA_FORMS(store::PaymentReminder);
  KORVANTA_FORMS(store::Rates);
  KORVANTA_FORMS(store::Recipient);
  KORVANTA_FORMS(store::ReconciliationTotals);
  KORVANTA_FORMS(store::ReminderData);
  KORVANTA_FORMS(store::SentAttachment);
  KORVANTA_FORMS(store::SourceRef);
  KORVANTA_FORMS(store::TaxCodeTotals);
  KORVANTA_FORMS(store::TaxGroup);
  KORVANTA_FORMS(store::ValidationReport);
  KORVANTA_FORMS(store::Vehicle);
  KORVANTA_FORMS(store::VehicleSnapshot);
  KORVANTA_FORMS(core::DocumentSettings);
  KORVANTA_FORMS(core::EmailSettings);
  KORVANTA_FORMS(core::EmailTemplate);
  KORVANTA_FORMS(core::EmailTemplates);
  KORVANTA_FORMS(core::ImageRef);
  KORVANTA_FORMS(core::SendEmailInput);
  KORVANTA_FORMS(core::invoice::DraftPreview);
  KORVANTA_FORMS(core::invoice::InvoicingConfig);
  KORVANTA_FORMS(core::invoice::LineTemplate);
  KORVANTA_FORMS(core::invoice::LineTemplates);
  KORVANTA_FORMS(core::invoice::NumberSeries);
  KORVANTA_FORMS(core::invoice::TaxCode);
  KORVANTA_FORMS(core::payments::LevelSettings);
  KORVANTA_FORMS(core::payments::PaymentInput);
  KORVANTA_FORMS(core::payments::ReminderRequest);
  KORVANTA_FORMS(core::payments::ReminderSettings);
  KORVANTA_FORMS(core::pdr::CatalogGroup);
  KORVANTA_FORMS(core::pdr::CatalogItem);
  KORVANTA_FORMS(core::pdr::PdrSettings);
  KORVANTA_FORMS(core::pdr::WorkCatalog);
  std::string text = to_pretty_text(out);
  std::fwrite(text.data(), 1, text.size(), stdout);
  return 0;
}
