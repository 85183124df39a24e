// The stored payment reminder and the JSON forms of the letter data and of a reminder request.
//
//   form                              written by                     keys
//   ReminderData text (the `data`     OrderedJson(data)              written order
//   column, the preview's answer)
//   PaymentReminder text (answers,    OrderedJson(reminder)          the fields, then the metadata
//   the stored operation result)
//   value forms (request, payload)    Json(OrderedJson(...))         sorted
//
// A sent reminder is a fact: one per invoice and level, version 1 for good; its rows are
// store/rows/payment_reminder_rows.hpp.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/date.hpp"
#include "base/error.hpp"
#include "base/identifier.hpp"
#include "base/json.hpp"
#include "base/money.hpp"
#include "base/record_meta.hpp"
#include "core/payments/reminder_data.hpp"
#include "store/records/enum_keys.hpp"
#include "store/records/field_table.hpp"
#include "store/records/record_json.hpp"
#include "store/rows/connection.hpp"
#include "store/rows/record_row.hpp"
#include "store/transaction.hpp"

namespace korvanta::store {
template <>
struct EnumKeys<core::payments::ReminderLevel> {
  static constexpr const auto& keys = core::payments::kReminderLevelKeys;
};
}  // namespace korvanta::store

namespace korvanta::core::payments {

// What the caller asks to be dunned, with the letter's own text, fee and deadline.
struct ReminderRequest {
  Identifier invoice_id{};
  ReminderLevel level = ReminderLevel::reminder;
  Date reminder_date{};
  Date deadline{};
  Money fee = 0;
  std::string text{};
  friend bool operator==(const ReminderRequest&, const ReminderRequest&) = default;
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

}  // namespace korvanta::core::payments

namespace korvanta::store {

// Both forms: keys matched exactly, unknown ones skipped, or the array of the members in list
// order. The letter data is kept in its column as its compact text; a text that does not read
// fails the row.
template <>
struct RecordFields<core::payments::ReminderData> {
  using V = core::payments::ReminderData;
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
struct RecordFields<core::payments::ReminderRequest> {
  using V = core::payments::ReminderRequest;
  static constexpr std::string_view name = "ReminderRequest";
  static constexpr std::tuple fields{
      member_field<&V::invoice_id>("invoice_id"),
      member_field<&V::level>("level"),
      member_field<&V::reminder_date>("reminder_date"),
      member_field<&V::deadline>("deadline"),
      member_field<&V::fee>("fee"),
      member_field<&V::text>("text"),
  };
};

template <>
struct RecordFields<core::payments::PaymentReminder> {
  using R = core::payments::PaymentReminder;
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

namespace korvanta::core::payments {
// The record text of the field list, found from the record's own namespace.
inline void to_json(OrderedJson& json, const PaymentReminder& reminder) { store::to_json(json, reminder); }
}  // namespace korvanta::core::payments
