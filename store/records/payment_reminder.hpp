// The stored payment reminder: one letter sent on an invoice at one dunning level, with the letter
// data as it was computed and printed. A sent reminder is a fact: one per invoice and level,
// version 1 for good; its rows are store/rows/payment_reminder_rows.hpp.
//
//   form                              written by                     keys
//   ReminderData text (the `data`     OrderedJson(data)              written order
//   column, the preview's answer)
//   PaymentReminder text (answers,    OrderedJson(reminder)          the fields, then the metadata
//   the stored operation result)
//   value forms (payload)             Json(OrderedJson(...))         sorted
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
#include "base/money.hpp"
#include "base/record_meta.hpp"
#include "store/records/enum_keys.hpp"
#include "store/records/field_table.hpp"

namespace korvanta::store {

// The dunning levels in their order; there is none after the second.
enum class ReminderLevel : std::uint8_t { reminder, first, second };

inline constexpr auto kReminderLevelKeys = key_table<ReminderLevel>("reminder", "first", "second");

template <>
struct EnumKeys<ReminderLevel> {
  static constexpr const auto& keys = kReminderLevelKeys;
};

// The letter data: what the letter prints, computed and validated before it is written, and kept
// unchanged with the stored reminder. Fields in their written order; amounts in cents.
struct ReminderData {
  ReminderLevel level = ReminderLevel::reminder;
  Date reminder_date{};
  Date deadline{};  // the new payment deadline
  std::string invoice_number{};
  Date invoice_date{};
  std::optional<Date> invoice_due_date{};  // as fixed at issue; none when the invoice had none
  std::string recipient_name{};
  Money invoice_gross = 0;
  Money paid = 0;  // the payments recorded on the invoice
  Money outstanding = 0;
  Money previous_fees = 0;  // of the reminders issued before this one
  Money fee = 0;
  Money total = 0;  // outstanding, previous fees and this fee together
  std::string text{};  // as printed, its placeholders filled
  friend bool operator==(const ReminderData&, const ReminderData&) = default;
};

struct PaymentReminder {
  Identifier id{};
  Identifier organization_id{};
  Identifier invoice_id{};
  std::optional<Identifier> job_id{};
  Identifier case_document_id{};
  ReminderData data{};
  RecordMeta meta{};
  friend bool operator==(const PaymentReminder&, const PaymentReminder&) = default;
};

// Both forms: keys matched exactly, unknown ones skipped, or the array of the members in list
// order. The letter data is kept in its column as its compact text; a text that does not read
// fails the row.
template <>
struct RecordFields<ReminderData> {
  using V = ReminderData;
  static constexpr std::string_view name = "ReminderData";
  static constexpr std::tuple fields{
      member_field<&V::level>("level"),
      member_field<&V::reminder_date>("reminder_date"),
      member_field<&V::deadline>("deadline"),
      member_field<&V::invoice_number>("invoice_number"),
      member_field<&V::invoice_date>("invoice_date"),
      member_field<&V::invoice_due_date>("invoice_due_date"),
      member_field<&V::recipient_name>("recipient_name"),
      member_field<&V::invoice_gross>("invoice_gross"),
      member_field<&V::paid>("paid"),
      member_field<&V::outstanding>("outstanding"),
      member_field<&V::previous_fees>("previous_fees"),
      member_field<&V::fee>("fee"),
      member_field<&V::total>("total"),
      member_field<&V::text>("text"),
  };
};

template <>
struct RecordFields<PaymentReminder> {
  using R = PaymentReminder;
  static constexpr std::string_view table = "payment_reminder";
  static constexpr std::string_view name = "PaymentReminder";
  static constexpr std::tuple fields{
      key_field<&R::id>("id"),
      key_field<&R::organization_id>("organization_id"),
      fixed_field<&R::invoice_id>("invoice_id"),
      fixed_field<&R::job_id>("job_id"),
      fixed_field<&R::case_document_id>("case_document_id"),
      fixed_field<&R::data>("data"),
  };
};

}  // namespace korvanta::store
