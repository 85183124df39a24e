// The stored job: one repair case, from the first enquiry to billing, with its workflow status.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>

#include "base/date.hpp"
#include "base/enum_table.hpp"
#include "base/identifier.hpp"
#include "base/record_meta.hpp"
#include "base/timestamp.hpp"
#include "store/records/enum_keys.hpp"
#include "store/records/field_table.hpp"

namespace korvanta::store {

// The declaration order is the workflow order and the index of every status list; do not reorder.
enum class JobStatus : std::uint8_t {
  anfrage,
  besichtigung,
  kalkulation,
  angebot_erstellt,
  freigegeben,
  eingeplant,
  in_bearbeitung,
  qualitaetskontrolle,
  abgeschlossen,
  abgerechnet,
  bezahlt,
  storniert,
};

inline constexpr auto kJobStatusKeys = key_table<JobStatus>(
    "anfrage",        "besichtigung",        "kalkulation",   "angebot_erstellt", "freigegeben", "eingeplant",
    "in_bearbeitung", "qualitaetskontrolle", "abgeschlossen", "abgerechnet",      "bezahlt",     "storniert");

template <>
struct EnumKeys<JobStatus> {
  static constexpr const auto& keys = kJobStatusKeys;
};

// The text in the `status` column, in JSON and in change records.
constexpr std::string_view job_status_key(JobStatus status) {
  return enum_key(kJobStatusKeys, status);
}

// Exactly one of the twelve keys, byte for byte; any other text is none.
constexpr std::optional<JobStatus> parse_job_status(std::string_view text) {
  return enum_from_key<JobStatus>(kJobStatusKeys, text);
}

// The damage and insurance particulars of a case; all optional.
struct CaseDetails {
  std::optional<std::string> damage_type;
  std::optional<std::string> insurance_company;
  std::optional<std::string> insurance_policy_number;
  std::optional<std::string> claim_number;
  // Cents.
  std::optional<std::int64_t> deductible;
  std::optional<std::string> custom_reference;
  std::optional<Date> repair_start;
  std::optional<Date> repair_end;
  std::optional<std::string> repair_location;
  friend bool operator==(const CaseDetails&, const CaseDetails&) = default;
};

// The editable fields, in declaration order; `case_details` is flattened into every JSON form.
struct JobData {
  Identifier customer_id;
  std::optional<Identifier> vehicle_id;
  std::optional<std::string> damage_description;
  std::optional<std::string> internal_notes;
  std::optional<Timestamp> scheduled_start;
  std::optional<Identifier> assigned_actor_id;
  std::optional<Identifier> assigned_employee_id;
  CaseDetails case_details;
  friend bool operator==(const JobData&, const JobData&) = default;
};

// `data` and `meta` are flattened into every JSON form and into the row.
struct Job {
  Identifier id;
  Identifier organization_id;
  std::string job_number;
  JobStatus status = JobStatus::anfrage;
  std::optional<Timestamp> completed_at;
  JobData data;
  RecordMeta meta;
  friend bool operator==(const Job&, const Job&) = default;
};

template <>
struct RecordFields<Job> {
  static constexpr std::string_view table = "job";
  static constexpr std::string_view name = "Job";
  static constexpr auto data = &Job::data;
  static constexpr std::string_view data_name = "JobData";
  // The `data` argument is an object only.
  static constexpr bool data_array_form = false;
  // The table's own order: the case details and the employee were added by later migrations.
  static constexpr std::string_view columns =
      "id, organization_id, job_number, customer_id, vehicle_id, status, damage_description, internal_notes, "
      "scheduled_start, completed_at, assigned_actor_id, version, created_at, updated_at, created_by, updated_by, "
      "archived_at, damage_type, insurance_company, insurance_policy_number, claim_number, deductible, "
      "custom_reference, repair_start, repair_end, repair_location, assigned_employee_id";
  static constexpr std::tuple fields{
      key_field<&Job::id>("id"),
      key_field<&Job::organization_id>("organization_id"),
      fixed_field<&Job::job_number>("job_number"),
      record_field<&Job::status>("status"),
      record_field<&Job::completed_at>("completed_at"),
      data_field<&JobData::customer_id>("customer_id"),
      data_field<&JobData::vehicle_id>("vehicle_id"),
      data_field<&JobData::damage_description>("damage_description"),
      data_field<&JobData::internal_notes>("internal_notes"),
      data_field<&JobData::scheduled_start>("scheduled_start"),
      data_field<&JobData::assigned_actor_id>("assigned_actor_id"),
      data_field<&JobData::assigned_employee_id>("assigned_employee_id"),
      data_field<&JobData::case_details, &CaseDetails::damage_type>("damage_type"),
      data_field<&JobData::case_details, &CaseDetails::insurance_company>("insurance_company"),
      data_field<&JobData::case_details, &CaseDetails::insurance_policy_number>("insurance_policy_number"),
      data_field<&JobData::case_details, &CaseDetails::claim_number>("claim_number"),
      data_field<&JobData::case_details, &CaseDetails::deductible>("deductible"),
      data_field<&JobData::case_details, &CaseDetails::custom_reference>("custom_reference"),
      data_field<&JobData::case_details, &CaseDetails::repair_start>("repair_start"),
      data_field<&JobData::case_details, &CaseDetails::repair_end>("repair_end"),
      data_field<&JobData::case_details, &CaseDetails::repair_location>("repair_location"),
  };
};
static_assert(columns_match_fields<Job>());

}  // namespace korvanta::store
