// The stored job: one repair case, from the first enquiry to billing, with its workflow status.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/date.hpp"
#include "base/identifier.hpp"
#include "base/record_meta.hpp"
#include "base/timestamp.hpp"
#include "store/records/enum_keys.hpp"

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

inline constexpr std::array<std::string_view, 12> kJobStatusKeys{
    "anfrage",        "besichtigung",        "kalkulation",   "angebot_erstellt", "freigegeben", "eingeplant",
    "in_bearbeitung", "qualitaetskontrolle", "abgeschlossen", "abgerechnet",      "bezahlt",     "storniert",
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

}  // namespace korvanta::store
