#include "desktop/dispatcher.hpp"

#include <algorithm>
#include <array>
#include <exception>

#include <fmt/format.h>

#include "core/customer_record.hpp"
#include "core/employee_record.hpp"
#include "core/job_record.hpp"
#include "core/job_status.hpp"
#include "core/pdr/panel.hpp"
#include "core/pdr/preview.hpp"
#include "core/vehicle_record.hpp"
#include "desktop/app_handle.hpp"
#include "desktop/app_state.hpp"
#include "desktop/commands/jobs.hpp"
#include "desktop/commands/master_data.hpp"
#include "desktop/commands/pdr.hpp"
#include "desktop/commands/system.hpp"
#include "desktop/command_error.hpp"
#include "desktop/panic_hook.hpp"
#include "desktop/worker_pool.hpp"
#include "store/workspace.hpp"

namespace korvanta::desktop {

Rejection::Rejection(const CommandError& error) : json(to_compact_text(command_error_value(error))) {}

Rejection::Rejection(const ArgumentError& error) : json(json_string_text(error.text)) {}

Rejection Rejection::text(std::string_view message) {
  Rejection rejection;
  rejection.json = json_string_text(message);
  return rejection;
}

namespace {

using Success = std::variant<JsonAnswer, BytesAnswer>;
using Outcome = std::expected<Success, Rejection>;

// One call as its row sees it.
class Call {
 public:
  Call(std::string_view command, const Body& body, AppState* state, AppHandle& app)
      : args(command, body), command_(command), state_(state), app_(app) {}

  const Arguments args;

  std::string_view command() const { return command_; }

  std::expected<AppState*, Rejection> state() const {
    if (state_ == nullptr) {
      return std::unexpected(Rejection::text(fmt::format(
          "state not managed for field `state` on command `{}`: the application state must be registered "
          "before the command is used",
          command_)));
    }
    return state_;
  }

  AppHandle& app() const { return app_; }

 private:
  std::string_view command_;
  AppState* state_;
  AppHandle& app_;
};

Outcome json_null() { return JsonAnswer{"null"}; }

// Until a payload's type has its reader, its row takes what that reader will take, so the page
// meets the same refusals before the service exists: a record as its object or the array of its
// members, a list as an array, an enumeration by its keys.
auto record_form(std::string_view type) {
  return [type](JsonReader& in) -> JsonResult<Json> {
    auto value = in.read_value();
    if (!value || value->is_object() || value->is_array()) return value;
    return std::unexpected(json_error::invalid_type(json_found::of(*value), fmt::format("struct {}", type)));
  };
}

JsonResult<Json> list_form(JsonReader& in) {
  auto value = in.read_value();
  if (!value || value->is_array()) return value;
  return std::unexpected(json_error::invalid_type(json_found::of(*value), "a sequence"));
}

constexpr std::array<std::string_view, 9> case_document_kinds = {
    "estimate", "repair_order", "invoice", "cancellation", "photo_report", "acceptance", "handover", "reminder", "upload"};

JsonResult<std::size_t> read_case_document_kind(JsonReader& in) { return in.read_unit_variant(case_document_kinds); }

// The answer of a row whose service is not built yet; its arguments are taken all the same.
Outcome unwired(const Call& call) { return std::unexpected(Rejection(not_implemented_error(call.command()))); }

template <class T>
Outcome json_answer(std::expected<T, CommandError> result, std::string (*write)(const T&)) {
  if (!result) return std::unexpected(Rejection(result.error()));
  return JsonAnswer{write(*result)};
}

// ---- Master data and jobs -------------------------------------------------------------------

Outcome list_customers(Call& c) {
  AppState* state = TRY(c.state());
  auto search = TRY(c.args.optional_text("search"));
  auto include_archived = TRY(c.args.flag("includeArchived"));
  return json_answer(desktop::list_customers(*state, search, include_archived), customer_list_text);
}

Outcome get_customer(Call& c) {
  AppState* state = TRY(c.state());
  auto id = TRY(c.args.text("id"));
  return json_answer(desktop::get_customer(*state, id), customer_detail_text);
}

Outcome create_customer(Call& c) {
  AppState* state = TRY(c.state());
  auto op_id = TRY(c.args.text("opId"));
  auto data = TRY(c.args.payload("data", core::read_customer_data));
  return json_answer(desktop::create_customer(*state, op_id, std::move(data)), customer_text);
}

Outcome update_customer(Call& c) {
  AppState* state = TRY(c.state());
  auto op_id = TRY(c.args.text("opId"));
  auto id = TRY(c.args.text("id"));
  auto version = TRY(c.args.version("version"));
  auto data = TRY(c.args.payload("data", core::read_customer_data));
  return json_answer(desktop::update_customer(*state, op_id, id, version, std::move(data)), customer_text);
}

Outcome set_customer_archived(Call& c) {
  AppState* state = TRY(c.state());
  auto op_id = TRY(c.args.text("opId"));
  auto id = TRY(c.args.text("id"));
  auto version = TRY(c.args.version("version"));
  auto archived = TRY(c.args.flag("archived"));
  return json_answer(desktop::set_customer_archived(*state, op_id, id, version, archived), customer_text);
}

Outcome list_employees(Call& c) {
  AppState* state = TRY(c.state());
  auto search = TRY(c.args.optional_text("search"));
  auto include_archived = TRY(c.args.flag("includeArchived"));
  return json_answer(desktop::list_employees(*state, search, include_archived), employee_list_text);
}

Outcome create_employee(Call& c) {
  AppState* state = TRY(c.state());
  auto op_id = TRY(c.args.text("opId"));
  auto data = TRY(c.args.payload("data", core::read_employee_data));
  return json_answer(desktop::create_employee(*state, op_id, std::move(data)), employee_text);
}

Outcome update_employee(Call& c) {
  AppState* state = TRY(c.state());
  auto op_id = TRY(c.args.text("opId"));
  auto id = TRY(c.args.text("id"));
  auto version = TRY(c.args.version("version"));
  auto data = TRY(c.args.payload("data", core::read_employee_data));
  return json_answer(desktop::update_employee(*state, op_id, id, version, std::move(data)), employee_text);
}

Outcome set_employee_archived(Call& c) {
  AppState* state = TRY(c.state());
  auto op_id = TRY(c.args.text("opId"));
  auto id = TRY(c.args.text("id"));
  auto version = TRY(c.args.version("version"));
  auto archived = TRY(c.args.flag("archived"));
  return json_answer(desktop::set_employee_archived(*state, op_id, id, version, archived), employee_text);
}

Outcome list_vehicles(Call& c) {
  AppState* state = TRY(c.state());
  auto customer_id = TRY(c.args.optional_text("customerId"));
  auto search = TRY(c.args.optional_text("search"));
  return json_answer(desktop::list_vehicles(*state, customer_id, search), vehicle_list_text);
}

Outcome get_vehicle(Call& c) {
  AppState* state = TRY(c.state());
  auto id = TRY(c.args.text("id"));
  return json_answer(desktop::get_vehicle(*state, id), vehicle_detail_text);
}

Outcome create_vehicle(Call& c) {
  AppState* state = TRY(c.state());
  auto op_id = TRY(c.args.text("opId"));
  auto data = TRY(c.args.payload("data", core::read_vehicle_data));
  return json_answer(desktop::create_vehicle(*state, op_id, std::move(data)), vehicle_text);
}

Outcome update_vehicle(Call& c) {
  AppState* state = TRY(c.state());
  auto op_id = TRY(c.args.text("opId"));
  auto id = TRY(c.args.text("id"));
  auto version = TRY(c.args.version("version"));
  auto data = TRY(c.args.payload("data", core::read_vehicle_data));
  return json_answer(desktop::update_vehicle(*state, op_id, id, version, std::move(data)), vehicle_text);
}

Outcome set_vehicle_archived(Call& c) {
  AppState* state = TRY(c.state());
  auto op_id = TRY(c.args.text("opId"));
  auto id = TRY(c.args.text("id"));
  auto version = TRY(c.args.version("version"));
  auto archived = TRY(c.args.flag("archived"));
  return json_answer(desktop::set_vehicle_archived(*state, op_id, id, version, archived), vehicle_text);
}

Outcome list_jobs(Call& c) {
  AppState* state = TRY(c.state());
  auto status = TRY(c.args.optional_payload("status", read_json<store::JobStatus>));
  return json_answer(desktop::list_jobs(*state, status), job_items_text);
}

Outcome get_job(Call& c) {
  AppState* state = TRY(c.state());
  auto id = TRY(c.args.text("id"));
  return json_answer(desktop::get_job(*state, id), job_item_text);
}

Outcome calendar_jobs(Call& c) {
  AppState* state = TRY(c.state());
  auto from = TRY(c.args.text("from"));
  auto to = TRY(c.args.text("to"));
  return json_answer(desktop::calendar_jobs(*state, from, to), job_items_text);
}

Outcome create_job(Call& c) {
  AppState* state = TRY(c.state());
  auto op_id = TRY(c.args.text("opId"));
  auto data = TRY(c.args.payload("data", core::read_job_data));
  return json_answer(desktop::create_job(*state, op_id, std::move(data)), job_text);
}

Outcome update_job_details(Call& c) {
  AppState* state = TRY(c.state());
  auto op_id = TRY(c.args.text("opId"));
  auto id = TRY(c.args.text("id"));
  auto version = TRY(c.args.version("version"));
  auto data = TRY(c.args.payload("data", core::read_job_data));
  return json_answer(desktop::update_job_details(*state, op_id, id, version, std::move(data)), job_text);
}

Outcome change_job_status(Call& c) {
  AppState* state = TRY(c.state());
  auto op_id = TRY(c.args.text("opId"));
  auto id = TRY(c.args.text("id"));
  auto version = TRY(c.args.version("version"));
  auto to = TRY(c.args.payload("to", read_json<store::JobStatus>));
  return json_answer(desktop::change_job_status(*state, op_id, id, version, to), job_text);
}

Outcome audit_trail(Call& c) {
  AppState* state = TRY(c.state());
  auto entity_type = TRY(c.args.text("entityType"));
  auto entity_id = TRY(c.args.text("entityId"));
  return json_answer(desktop::audit_trail(*state, entity_type, entity_id), audit_trail_text);
}

Outcome get_case(Call& c) {
  AppState* state = TRY(c.state());
  auto id = TRY(c.args.text("id"));
  return json_answer(desktop::get_case(*state, id), case_view_text);
}

// ---- PDR calculation and work catalog -------------------------------------------------------

// Needs neither the state nor the store: totals show for a calculation not yet saved, also while
// no database is open.
Outcome preview_calculation(Call& c) {
  auto data = TRY(c.args.payload("data", core::pdr::read_calculation_data));
  auto totals = core::pdr::preview_calculation(data);
  if (!totals) return std::unexpected(Rejection(command_error_from_core(std::move(totals).error())));
  return JsonAnswer{to_compact_text(*totals)};
}

Outcome save_calculation(Call& c) {
  AppState* state = TRY(c.state());
  auto op_id = TRY(c.args.text("opId"));
  auto job_id = TRY(c.args.text("jobId"));
  auto expected_version = TRY(c.args.optional_version("expectedVersion"));
  auto data = TRY(c.args.payload("data", core::pdr::read_calculation_data));
  return json_answer(desktop::save_calculation(*state, op_id, job_id, expected_version, data),
                     saved_calculation_text);
}

Outcome create_draft_from_calculation(Call& c) {
  TRY(c.state());
  TRY(c.args.text("opId"));
  TRY(c.args.text("jobId"));
  TRY(c.args.text("taxCode"));
  return unwired(c);
}

Outcome get_pdr_settings(Call& c) {
  AppState* state = TRY(c.state());
  return json_answer(desktop::get_pdr_settings(*state), pdr_settings_text);
}

Outcome update_pdr_settings(Call& c) {
  AppState* state = TRY(c.state());
  auto op_id = TRY(c.args.text("opId"));
  auto expected_version = TRY(c.args.optional_version("expectedVersion"));
  auto settings = TRY(c.args.payload("settings", core::pdr::read_pdr_settings));
  return json_answer(desktop::update_pdr_settings(*state, op_id, expected_version, settings), setting_version_text);
}

Outcome get_work_catalog(Call& c) {
  AppState* state = TRY(c.state());
  return json_answer(desktop::get_work_catalog(*state), work_catalog_text);
}

Outcome update_work_catalog(Call& c) {
  AppState* state = TRY(c.state());
  auto op_id = TRY(c.args.text("opId"));
  auto expected_version = TRY(c.args.optional_version("expectedVersion"));
  auto catalog = TRY(c.args.payload("catalog", core::pdr::read_work_catalog));
  return json_answer(desktop::update_work_catalog(*state, op_id, expected_version, catalog), setting_version_text);
}

Outcome install_starter_catalog(Call& c) {
  AppState* state = TRY(c.state());
  auto op_id = TRY(c.args.text("opId"));
  return json_answer(desktop::install_starter_catalog(*state, op_id), work_catalog_text);
}

// ---- Photos ---------------------------------------------------------------------------------

Outcome list_photos(Call& c) {
  TRY(c.state());
  TRY(c.args.text("jobId"));
  TRY(c.args.flag("includeArchived"));
  return unwired(c);
}

Outcome photo_thumbnail(Call& c) {
  TRY(c.state());
  TRY(c.args.text("id"));
  TRY(c.args.u32("size"));
  return unwired(c);
}

Outcome photo_image(Call& c) {
  TRY(c.state());
  TRY(c.args.text("id"));
  return unwired(c);
}

Outcome update_photo(Call& c) {
  TRY(c.state());
  TRY(c.args.text("opId"));
  TRY(c.args.text("id"));
  TRY(c.args.version("version"));
  TRY(c.args.payload("details", record_form("AttachmentDetails")));
  return unwired(c);
}

Outcome set_photo_archived(Call& c) {
  TRY(c.state());
  TRY(c.args.text("opId"));
  TRY(c.args.text("id"));
  TRY(c.args.version("version"));
  TRY(c.args.flag("archived"));
  return unwired(c);
}

Outcome import_photos(Call& c) {
  TRY(c.state());
  TRY(c.args.text("jobId"));
  TRY(c.args.optional_payload("panel", core::pdr::read_panel));
  return unwired(c);
}

Outcome save_photo(Call& c) {
  TRY(c.state());
  TRY(c.args.text("id"));
  return unwired(c);
}

// ---- Case documents and document settings ---------------------------------------------------

Outcome list_case_documents(Call& c) {
  TRY(c.state());
  TRY(c.args.text("jobId"));
  TRY(c.args.flag("includeArchived"));
  return unwired(c);
}

Outcome generate_case_document(Call& c) {
  TRY(c.state());
  TRY(c.args.text("opId"));
  TRY(c.args.text("jobId"));
  TRY(c.args.payload("kind", read_case_document_kind));
  TRY(c.args.payload("options", record_form("GenerateOptions")));
  return unwired(c);
}

Outcome issued_document_pdf(Call& c) {
  TRY(c.state());
  TRY(c.args.text("id"));
  return unwired(c);
}

Outcome open_case_document(Call& c) {
  TRY(c.state());
  TRY(c.args.text("id"));
  return unwired(c);
}

Outcome set_case_document_archived(Call& c) {
  TRY(c.state());
  TRY(c.args.text("opId"));
  TRY(c.args.text("id"));
  TRY(c.args.version("version"));
  TRY(c.args.flag("archived"));
  return unwired(c);
}

Outcome get_document_settings(Call& c) {
  TRY(c.state());
  return unwired(c);
}

Outcome update_document_settings(Call& c) {
  TRY(c.state());
  TRY(c.args.text("opId"));
  TRY(c.args.optional_version("expectedVersion"));
  TRY(c.args.payload("settings", record_form("DocumentSettings")));
  return unwired(c);
}

Outcome stored_image(Call& c) {
  TRY(c.state());
  TRY(c.args.text("sha256"));
  return unwired(c);
}

Outcome upload_case_document(Call& c) {
  TRY(c.state());
  TRY(c.args.text("jobId"));
  return unwired(c);
}

Outcome save_case_document(Call& c) {
  TRY(c.state());
  TRY(c.args.text("id"));
  return unwired(c);
}

Outcome choose_logo(Call& c) {
  TRY(c.state());
  return unwired(c);
}

Outcome statistics_report(Call& c) {
  TRY(c.state());
  TRY(c.args.text("from"));
  TRY(c.args.text("to"));
  return unwired(c);
}

// ---- Invoicing, issued documents, payments and reminders ------------------------------------

Outcome get_reminder_settings(Call& c) {
  TRY(c.state());
  return unwired(c);
}

Outcome update_reminder_settings(Call& c) {
  TRY(c.state());
  TRY(c.args.text("opId"));
  TRY(c.args.optional_version("expectedVersion"));
  TRY(c.args.payload("settings", record_form("ReminderSettings")));
  return unwired(c);
}

Outcome invoice_reminders(Call& c) {
  TRY(c.state());
  TRY(c.args.text("id"));
  return unwired(c);
}

Outcome preview_payment_reminder(Call& c) {
  TRY(c.state());
  TRY(c.args.payload("request", record_form("ReminderRequest")));
  return unwired(c);
}

Outcome issue_payment_reminder(Call& c) {
  TRY(c.state());
  TRY(c.args.text("opId"));
  TRY(c.args.payload("request", record_form("ReminderRequest")));
  return unwired(c);
}

Outcome get_invoicing_config(Call& c) {
  TRY(c.state());
  return unwired(c);
}

Outcome update_invoicing_config(Call& c) {
  TRY(c.state());
  TRY(c.args.text("opId"));
  TRY(c.args.optional_version("expectedVersion"));
  TRY(c.args.payload("config", record_form("InvoicingConfig")));
  return unwired(c);
}

Outcome list_drafts(Call& c) {
  TRY(c.state());
  return unwired(c);
}

Outcome get_draft(Call& c) {
  TRY(c.state());
  TRY(c.args.text("id"));
  return unwired(c);
}

Outcome create_draft(Call& c) {
  TRY(c.state());
  TRY(c.args.text("opId"));
  TRY(c.args.payload("data", record_form("InvoiceDraftData")));
  return unwired(c);
}

Outcome update_draft(Call& c) {
  TRY(c.state());
  TRY(c.args.text("opId"));
  TRY(c.args.text("id"));
  TRY(c.args.version("version"));
  TRY(c.args.payload("data", record_form("InvoiceDraftData")));
  return unwired(c);
}

Outcome discard_draft(Call& c) {
  TRY(c.state());
  TRY(c.args.text("opId"));
  TRY(c.args.text("id"));
  TRY(c.args.version("version"));
  return unwired(c);
}

Outcome preview_draft(Call& c) {
  TRY(c.state());
  TRY(c.args.payload("lines", list_form));
  return unwired(c);
}

Outcome issue_invoice(Call& c) {
  TRY(c.state());
  TRY(c.args.text("opId"));
  TRY(c.args.text("draftId"));
  TRY(c.args.version("version"));
  TRY(c.args.date("issueDate"));
  return unwired(c);
}

Outcome list_documents(Call& c) {
  TRY(c.state());
  TRY(c.args.date("from"));
  TRY(c.args.date("to"));
  return unwired(c);
}

Outcome get_document(Call& c) {
  TRY(c.state());
  TRY(c.args.text("id"));
  return unwired(c);
}

Outcome cancel_invoice(Call& c) {
  TRY(c.state());
  TRY(c.args.text("opId"));
  TRY(c.args.text("id"));
  TRY(c.args.date("issueDate"));
  TRY(c.args.text("reason"));
  return unwired(c);
}

Outcome copy_document_to_draft(Call& c) {
  TRY(c.state());
  TRY(c.args.text("opId"));
  TRY(c.args.text("id"));
  return unwired(c);
}

Outcome record_payment(Call& c) {
  TRY(c.state());
  TRY(c.args.text("opId"));
  TRY(c.args.payload("input", record_form("PaymentInput")));
  return unwired(c);
}

Outcome reverse_payment(Call& c) {
  TRY(c.state());
  TRY(c.args.text("opId"));
  TRY(c.args.text("paymentId"));
  TRY(c.args.date("reversedOn"));
  TRY(c.args.text("reason"));
  return unwired(c);
}

Outcome get_line_templates(Call& c) {
  TRY(c.state());
  return unwired(c);
}

Outcome update_line_templates(Call& c) {
  TRY(c.state());
  TRY(c.args.text("opId"));
  TRY(c.args.optional_version("expectedVersion"));
  TRY(c.args.payload("templates", record_form("LineTemplates")));
  return unwired(c);
}

// ---- E-mail, accounting, backup and the system ----------------------------------------------

Outcome app_status(Call& c) {
  AppState* state = TRY(c.state());
  return JsonAnswer{app_status_json(run_app_status(*state))};
}

Outcome initialize_workspace(Call& c) {
  AppState* state = TRY(c.state());
  auto input = TRY(c.args.payload("input", store::read_init_input));
  return json_answer(run_initialize_workspace(*state, input), store::workspace_view);
}

Outcome recover_restore(Call& c) {
  TRY(c.state());
  return unwired(c);
}

Outcome dashboard(Call& c) {
  TRY(c.state());
  return unwired(c);
}

Outcome statistics(Call& c) {
  TRY(c.state());
  TRY(c.args.text("from"));
  TRY(c.args.text("to"));
  return unwired(c);
}

Outcome get_email_setup(Call& c) {
  TRY(c.state());
  return unwired(c);
}

Outcome update_email_settings(Call& c) {
  TRY(c.state());
  TRY(c.args.text("opId"));
  TRY(c.args.optional_version("expectedVersion"));
  TRY(c.args.payload("settings", record_form("EmailSettings")));
  TRY(c.args.optional_text("password"));
  return unwired(c);
}

Outcome update_email_templates(Call& c) {
  TRY(c.state());
  TRY(c.args.text("opId"));
  TRY(c.args.optional_version("expectedVersion"));
  TRY(c.args.payload("templates", record_form("EmailTemplates")));
  return unwired(c);
}

Outcome prepare_email(Call& c) {
  TRY(c.state());
  TRY(c.args.text("documentId"));
  return unwired(c);
}

Outcome list_sent_emails(Call& c) {
  TRY(c.state());
  TRY(c.args.text("jobId"));
  return unwired(c);
}

Outcome preview_export(Call& c) {
  TRY(c.state());
  TRY(c.args.payload("request", record_form("ExportRequest")));
  return unwired(c);
}

Outcome execute_export(Call& c) {
  TRY(c.state());
  TRY(c.args.text("opId"));
  TRY(c.args.payload("request", record_form("ExportRequest")));
  return unwired(c);
}

Outcome export_history(Call& c) {
  TRY(c.state());
  return unwired(c);
}

Outcome get_account_mapping(Call& c) {
  TRY(c.state());
  return unwired(c);
}

Outcome update_account_mapping(Call& c) {
  TRY(c.state());
  TRY(c.args.text("opId"));
  TRY(c.args.optional_version("expectedVersion"));
  TRY(c.args.payload("mapping", record_form("AccountMapping")));
  return unwired(c);
}

Outcome confirm_restore(Call& c) {
  TRY(c.state());
  return unwired(c);
}

Outcome cancel_restore(Call& c) {
  TRY(c.state());
  return unwired(c);
}

Outcome update_status(Call& c) {
  AppState* state = TRY(c.state());
  return JsonAnswer{update_status_json(run_update_status(*state))};
}

Outcome open_log_folder(Call& c) {
  if (auto opened = run_open_log_folder(c.app()); !opened) return std::unexpected(Rejection(opened.error()));
  return json_null();
}

Outcome log_frontend_error(Call& c) {
  auto message = TRY(c.args.text("message"));
  run_log_frontend_error(message);
  return json_null();
}

Outcome open_third_party_notices(Call& c) {
  if (auto opened = run_open_third_party_notices(c.app()); !opened) return std::unexpected(Rejection(opened.error()));
  return json_null();
}

Outcome send_email(Call& c) {
  TRY(c.state());
  TRY(c.args.text("opId"));
  TRY(c.args.payload("input", record_form("SendEmailInput")));
  return unwired(c);
}

Outcome send_test_email(Call& c) {
  TRY(c.state());
  TRY(c.args.text("to"));
  return unwired(c);
}

Outcome save_export(Call& c) {
  TRY(c.state());
  TRY(c.args.text("id"));
  return unwired(c);
}

Outcome create_backup(Call& c) {
  TRY(c.state());
  return unwired(c);
}

Outcome choose_backup_for_restore(Call& c) {
  TRY(c.state());
  return unwired(c);
}

Outcome export_all_data(Call& c) {
  TRY(c.state());
  return unwired(c);
}

Outcome check_for_update(Call& c) {
  TRY(c.state());
  return unwired(c);
}

Outcome install_update(Call& c) {
  TRY(c.state());
  return unwired(c);
}

// ---- The table ------------------------------------------------------------------------------

enum class Runs { OnCallingThread, OnWorkerPool };

struct Command {
  std::string_view name;
  Runs runs;
  Outcome (*row)(Call&);
};

constexpr auto here = Runs::OnCallingThread;
constexpr auto pool = Runs::OnWorkerPool;

constexpr std::array commands = {
    Command{"list_customers", here, list_customers},
    Command{"get_customer", here, get_customer},
    Command{"create_customer", here, create_customer},
    Command{"update_customer", here, update_customer},
    Command{"set_customer_archived", here, set_customer_archived},
    Command{"list_employees", here, list_employees},
    Command{"create_employee", here, create_employee},
    Command{"update_employee", here, update_employee},
    Command{"set_employee_archived", here, set_employee_archived},
    Command{"list_vehicles", here, list_vehicles},
    Command{"get_vehicle", here, get_vehicle},
    Command{"create_vehicle", here, create_vehicle},
    Command{"update_vehicle", here, update_vehicle},
    Command{"set_vehicle_archived", here, set_vehicle_archived},
    Command{"list_jobs", here, list_jobs},
    Command{"get_job", here, get_job},
    Command{"calendar_jobs", here, calendar_jobs},
    Command{"create_job", here, create_job},
    Command{"update_job_details", here, update_job_details},
    Command{"change_job_status", here, change_job_status},
    Command{"audit_trail", here, audit_trail},
    Command{"get_case", here, get_case},

    Command{"preview_calculation", here, preview_calculation},
    Command{"save_calculation", here, save_calculation},
    Command{"create_draft_from_calculation", here, create_draft_from_calculation},
    Command{"get_pdr_settings", here, get_pdr_settings},
    Command{"update_pdr_settings", here, update_pdr_settings},
    Command{"get_work_catalog", here, get_work_catalog},
    Command{"update_work_catalog", here, update_work_catalog},
    Command{"install_starter_catalog", here, install_starter_catalog},

    Command{"list_photos", here, list_photos},
    Command{"photo_thumbnail", here, photo_thumbnail},
    Command{"photo_image", here, photo_image},
    Command{"update_photo", here, update_photo},
    Command{"set_photo_archived", here, set_photo_archived},
    Command{"import_photos", pool, import_photos},
    Command{"save_photo", pool, save_photo},

    Command{"list_case_documents", here, list_case_documents},
    Command{"generate_case_document", here, generate_case_document},
    Command{"issued_document_pdf", here, issued_document_pdf},
    Command{"open_case_document", here, open_case_document},
    Command{"set_case_document_archived", here, set_case_document_archived},
    Command{"get_document_settings", here, get_document_settings},
    Command{"update_document_settings", here, update_document_settings},
    Command{"stored_image", here, stored_image},
    Command{"upload_case_document", pool, upload_case_document},
    Command{"save_case_document", pool, save_case_document},
    Command{"choose_logo", pool, choose_logo},
    Command{"statistics_report", pool, statistics_report},

    Command{"get_reminder_settings", here, get_reminder_settings},
    Command{"update_reminder_settings", here, update_reminder_settings},
    Command{"invoice_reminders", here, invoice_reminders},
    Command{"preview_payment_reminder", here, preview_payment_reminder},
    Command{"issue_payment_reminder", here, issue_payment_reminder},
    Command{"get_invoicing_config", here, get_invoicing_config},
    Command{"update_invoicing_config", here, update_invoicing_config},
    Command{"list_drafts", here, list_drafts},
    Command{"get_draft", here, get_draft},
    Command{"create_draft", here, create_draft},
    Command{"update_draft", here, update_draft},
    Command{"discard_draft", here, discard_draft},
    Command{"preview_draft", here, preview_draft},
    Command{"issue_invoice", here, issue_invoice},
    Command{"list_documents", here, list_documents},
    Command{"get_document", here, get_document},
    Command{"cancel_invoice", here, cancel_invoice},
    Command{"copy_document_to_draft", here, copy_document_to_draft},
    Command{"record_payment", here, record_payment},
    Command{"reverse_payment", here, reverse_payment},
    Command{"get_line_templates", here, get_line_templates},
    Command{"update_line_templates", here, update_line_templates},

    Command{"app_status", here, app_status},
    Command{"initialize_workspace", here, initialize_workspace},
    Command{"recover_restore", here, recover_restore},
    Command{"dashboard", here, dashboard},
    Command{"statistics", here, statistics},
    Command{"get_email_setup", here, get_email_setup},
    Command{"update_email_settings", here, update_email_settings},
    Command{"update_email_templates", here, update_email_templates},
    Command{"prepare_email", here, prepare_email},
    Command{"list_sent_emails", here, list_sent_emails},
    Command{"preview_export", here, preview_export},
    Command{"execute_export", here, execute_export},
    Command{"export_history", here, export_history},
    Command{"get_account_mapping", here, get_account_mapping},
    Command{"update_account_mapping", here, update_account_mapping},
    Command{"confirm_restore", here, confirm_restore},
    Command{"cancel_restore", here, cancel_restore},
    Command{"update_status", here, update_status},
    Command{"open_log_folder", here, open_log_folder},
    Command{"log_frontend_error", here, log_frontend_error},
    Command{"open_third_party_notices", here, open_third_party_notices},
    Command{"send_email", pool, send_email},
    Command{"send_test_email", pool, send_test_email},
    Command{"save_export", pool, save_export},
    Command{"create_backup", pool, create_backup},
    Command{"choose_backup_for_restore", pool, choose_backup_for_restore},
    Command{"export_all_data", pool, export_all_data},
    Command{"check_for_update", pool, check_for_update},
    Command{"install_update", pool, install_update},
};

static_assert(commands.size() == 100);

// Runs the row and turns whatever it throws into a PANIC line and an internal command error, so
// that the call is still answered.
Answer run_row(const Command& command, Call& call) {
  try {
    auto outcome = command.row(call);
    if (!outcome) return std::move(outcome).error();
    return std::visit([](auto&& success) -> Answer { return std::move(success); }, std::move(*outcome));
  } catch (...) {
    auto where = std::source_location::current();
    log_panic(std::current_exception(), where);
    return Rejection(command_error_with_message(
        CommandErrorKind::Internal, "internal",
        fmt::format("command {} panicked: {}", command.name, panic_message(std::current_exception(), where))));
  }
}

const Command* find_command(std::string_view name) {
  // Byte for byte: no case folding, no trimming, no prefix match.
  auto it = std::ranges::find(commands, name, &Command::name);
  return it == commands.end() ? nullptr : &*it;
}

}  // namespace

bool Dispatcher::invoke_handler(std::string_view name, Body& body, Responder& respond) {
  const Command* command = find_command(name);
  if (command == nullptr) return false;
  if (command->runs == Runs::OnCallingThread) {
    Call call(command->name, body, state_, app_);
    respond(run_row(*command, call));
    return true;
  }
  // The arguments are taken inside the task, on the worker thread.
  pool_.submit([command, body = std::move(body), respond = std::move(respond), state = state_, app = &app_]() mutable {
    Call call(command->name, body, state, *app);
    respond(run_row(*command, call));
  });
  return true;
}

void Dispatcher::dispatch(std::string_view name, Body body, Responder respond) {
  if (!invoke_handler(name, body, respond)) respond(Rejection::text(fmt::format("Command {} not found", name)));
}

std::vector<CommandInfo> command_list() {
  std::vector<CommandInfo> list;
  list.reserve(commands.size());
  for (const auto& command : commands) list.push_back({command.name, command.runs == Runs::OnWorkerPool});
  return list;
}

}  // namespace korvanta::desktop
