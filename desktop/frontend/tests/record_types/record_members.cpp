// Writes the back end's side of the contract with the front end, for record_types.mjs to hold
// src/api/types.ts and the command table of src/api/api.ts against:
//
//   {"commands": [{"name": "create_customer", "pool": false,
//                  "args": [{"key": "opId", "kind": "text"}, {"key": "data", "kind": "payload",
//                            "shape": {"form": "CustomerData"}}],
//                  "answer": {"form": "Customer"}}, …],
//    "events": {"update-progress": {"form": "UpdateProgress"}},
//    "forms": {"Customer": {"type": "store::Customer", "members": {"id": {"shape": "identifier",
//              "omitted": false, "defaulted": false}, …}}, …},
//    "enums": {"CustomerKind": ["individual", "business"], …}}
//
// The shapes are those of store/records/json_shape.hpp, made from the field lists, the key tables
// and the rows' own declarations (desktop/commands/command_row.hpp). Every form a command takes or
// answers is reached from its row; the forms below are listed too, for those only stored (a
// snapshot's parts). `type` is the C++ type, so that the script can tell a list missing here.
#include <cstdio>
#include <string>
#include <string_view>
#include <utility>

#include "base/json.hpp"
#include "core/document_settings.hpp"
#include "core/email/email_settings.hpp"
#include "core/email/email_templates.hpp"
#include "core/email/sent_email.hpp"
#include "core/invoice/calculation.hpp"
#include "core/invoice/document_number.hpp"
#include "core/invoice/line_templates.hpp"
#include "core/invoice/tax_code.hpp"
#include "core/payments/payment_reminder.hpp"
#include "core/payments/payment_service.hpp"
#include "core/payments/reminder_settings.hpp"
#include "core/pdr/settings.hpp"
#include "core/pdr/work_catalog.hpp"
#include "desktop/commands/command_row.hpp"
#include "desktop/updater/check_and_install.hpp"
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
#include "store/records/invoicing_config.hpp"
#include "store/records/issued_document.hpp"
#include "store/records/issuer_profile.hpp"
#include "store/records/job.hpp"
#include "store/records/job_calculation.hpp"
#include "store/records/json_shape.hpp"
#include "store/records/panel_entry.hpp"
#include "store/records/payment.hpp"
#include "store/records/payment_reminder.hpp"
#include "store/records/rates.hpp"
#include "store/records/vehicle.hpp"

namespace korvanta {
namespace {

using store::ShapeCatalogue;

// A form with a field list, and for a record its `data` argument.
template <class T>
void add_forms(ShapeCatalogue& catalogue) {
  store::shape_of<T>(catalogue);
  if constexpr (store::FieldRecord<T>) {
    if constexpr (requires { store::RecordFields<T>::data_name; }) store::shape_of<store::RecordData<T>>(catalogue);
  }
}

std::string_view kind_name(desktop::ArgumentKind kind) {
  using desktop::ArgumentKind;
  switch (kind) {
    case ArgumentKind::text: return "text";
    case ArgumentKind::optional_text: return "optional_text";
    case ArgumentKind::flag: return "flag";
    case ArgumentKind::version: return "version";
    case ArgumentKind::optional_version: return "optional_version";
    case ArgumentKind::u32: return "u32";
    case ArgumentKind::date: return "date";
    case ArgumentKind::payload: return "payload";
    case ArgumentKind::optional_payload: return "optional_payload";
  }
  return "";
}

OrderedJson commands(ShapeCatalogue& catalogue) {
  OrderedJson out = OrderedJson::array();
  for (const auto& row : desktop::all_command_rows()) {
    OrderedJson command = OrderedJson::object();
    command["name"] = std::string(row.name);
    command["pool"] = row.runs == desktop::Runs::pool;
    OrderedJson args = OrderedJson::array();
    for (const auto& arg : row.args.items()) {
      OrderedJson one = OrderedJson::object();
      one["key"] = std::string(arg.key);
      one["kind"] = std::string(kind_name(arg.kind));
      if (arg.payload != nullptr) one["shape"] = arg.payload(catalogue);
      args.push_back(std::move(one));
    }
    command["args"] = std::move(args);
    command["answer"] = row.answer(catalogue);
    out.push_back(std::move(command));
  }
  return out;
}

}  // namespace
}  // namespace korvanta

#define KORVANTA_FORMS(T) korvanta::add_forms<T>(catalogue)

int main() {
  using namespace korvanta;
  ShapeCatalogue catalogue;
  // The commands first, so that the forms stand in the order the command table meets them.
  OrderedJson contract = OrderedJson::object();
  contract["commands"] = commands(catalogue);
  OrderedJson events = OrderedJson::object();
  events[std::string(desktop::kUpdateProgressEvent)] = store::shape_of<desktop::UpdateProgress>(catalogue);
  contract["events"] = std::move(events);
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
  KORVANTA_FORMS(store::DocumentSettings);
  KORVANTA_FORMS(store::EmailSettings);
  KORVANTA_FORMS(store::EmailTemplate);
  KORVANTA_FORMS(store::EmailTemplates);
  KORVANTA_FORMS(store::ImageRef);
  KORVANTA_FORMS(core::SendEmailInput);
  KORVANTA_FORMS(core::invoice::DraftPreview);
  KORVANTA_FORMS(store::InvoicingConfig);
  KORVANTA_FORMS(store::LineTemplate);
  KORVANTA_FORMS(store::LineTemplates);
  KORVANTA_FORMS(store::NumberSeries);
  KORVANTA_FORMS(store::TaxCode);
  KORVANTA_FORMS(store::LevelSettings);
  KORVANTA_FORMS(core::payments::PaymentInput);
  KORVANTA_FORMS(core::payments::ReminderRequest);
  KORVANTA_FORMS(store::ReminderSettings);
  KORVANTA_FORMS(store::CatalogGroup);
  KORVANTA_FORMS(store::CatalogItem);
  KORVANTA_FORMS(store::PdrSettings);
  KORVANTA_FORMS(store::WorkCatalog);
  if (!catalogue.clashes.empty()) {
    for (const auto& clash : catalogue.clashes) std::fprintf(stderr, "two forms are named %s\n", clash.c_str());
    return 1;
  }
  contract["forms"] = std::move(catalogue.forms);
  contract["enums"] = std::move(catalogue.enums);
  std::string text = to_pretty_text(contract);
  std::fwrite(text.data(), 1, text.size(), stdout);
  return 0;
}
