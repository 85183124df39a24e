/*
 * Turns store records into the finished texts and rows that the document builders place on the
 * page. Optional fields are tested one by one, so a sparse record gives a shorter list and not an
 * error. The helpers at the top do the joining, digit grouping and skipping for the public
 * functions below.
 */
#include "documents/common_blocks.hpp"

#include <array>
#include <charconv>
#include <initializer_list>
#include <optional>

#include <fmt/format.h>

#include "core/customer_rules.hpp"
#include "core/invoice/money_text.hpp"

namespace korvanta::documents {

namespace {

// The present parts, in their order, joined by one blank.
std::string join_present(std::initializer_list<std::optional<std::string_view>> parts) {
  std::string out;
  bool first = true;
  for (const auto& part : parts) {
    if (!part) continue;
    if (!first) out.push_back(' ');
    out += *part;
    first = false;
  }
  return out;
}

// "123.456": a point after every third digit from the right.
std::string grouped(std::uint64_t number) {
  const std::string digits = std::to_string(number);
  std::string out;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    // The point goes in front of a digit when the count of digits still to come, this one
    // included, is a multiple of 3. For 1234567 that is at i = 1 (6 left) and i = 4 (3 left),
    // giving "1.234.567"; without i > 0, 123456 would start with a point.
    if (i > 0 && (digits.size() - i) % 3 == 0) out.push_back('.');
    out.push_back(digits[i]);
  }
  return out;
}

// Presence alone decides: a value that is set but empty still gets its row.
void add_present(std::vector<LabeledValue>& rows, std::string_view label, const std::optional<std::string>& value) {
  if (value) rows.push_back({std::string(label), *value});
}

}  // namespace

std::string date_text(Date date) { return fmt_date_de(date); }

std::vector<std::string> customer_recipient_lines(const store::CustomerData& customer) {
  std::vector<std::string> lines;
  if (customer.kind == store::CustomerKind::business) {
    if (customer.company_name) lines.push_back(*customer.company_name);
    std::string contact = join_present({customer.first_name, customer.last_name});
    // With neither first nor last name the joined text is empty, and the company stands alone.
    if (!contact.empty()) lines.push_back(std::move(contact));
  } else {
    lines.push_back(core::customer_display_name(customer));
  }
  if (customer.street) lines.push_back(*customer.street);
  std::string place = join_present({customer.postal_code, customer.city});
  if (!place.empty()) lines.push_back(std::move(place));
  if (customer.country_code != "DE") lines.push_back(customer.country_code);
  return lines;
}

std::vector<LabeledValue> vehicle_facts(const store::CaseDetails& details, const store::VehicleData* vehicle,
                                        bool include_insurance) {
  std::vector<LabeledValue> rows;
  if (vehicle != nullptr) {
    rows.push_back({"Fahrzeug", join_present({vehicle->make, vehicle->model, vehicle->variant})});
    add_present(rows, "Kennzeichen", vehicle->registration_number);
    add_present(rows, "FIN", vehicle->vin);
    if (vehicle->mileage_km) rows.push_back({"km-Stand", fmt::format("{} km", grouped(*vehicle->mileage_km))});
  }
  add_present(rows, "Schadensart", details.damage_type);
  if (include_insurance) {
    add_present(rows, "Versicherung", details.insurance_company);
    add_present(rows, "Versicherungsnummer", details.insurance_policy_number);
    add_present(rows, "Schadennummer", details.claim_number);
    if (details.deductible) rows.push_back({"Selbstbeteiligung", core::invoice::format_money_de(*details.deductible)});
  }
  add_present(rows, "Referenz", details.custom_reference);
  return rows;
}

// Cuts the key at its dashes and looks the month up by number. For "2025-03-17" the year is
// "2025", the rest "03-17" is cut to "03", which reads as 3 and picks entry 2, "März". The year
// part is copied as it stands, without a check.
std::string german_month_name(std::string_view key) {
  static constexpr std::array<std::string_view, 12> kMonths{"Januar", "Februar", "März",      "April",   "Mai",      "Juni",
                                                            "Juli",   "August",  "September", "Oktober", "November", "Dezember"};
  const auto first_dash = key.find('-');
  if (first_dash == std::string_view::npos) return std::string(key);
  const std::string_view year = key.substr(0, first_dash);
  std::string_view month = key.substr(first_dash + 1);
  // Without a second dash find gives npos, and substr then keeps the whole rest.
  month = month.substr(0, month.find('-'));
  // One plus sign is tolerated, so "2025-+3" is March; a second one fails the digit test below.
  if (month.starts_with('+')) month.remove_prefix(1);
  // from_chars stops at the first character it can't read and would take "3x" as 3, so other
  // characters are ruled out beforehand. The empty case needs its own test because an empty text
  // contains no wrong character either.
  if (month.empty() || month.find_first_not_of("0123456789") != std::string_view::npos) return std::string(key);
  // Digits only, so a value too large for the type is simply no month.
  unsigned number = 0;
  auto [end, error] = std::from_chars(month.data(), month.data() + month.size(), number);
  // Also guards the array index below: 0 and 13 return the key.
  if (error != std::errc{} || number < 1 || number > 12) return std::string(key);
  return fmt::format("{} {}", kMonths[number - 1], year);
}

}  // namespace korvanta::documents
