// A reminder request and its JSON forms: what the caller asks to be dunned. The stored reminder and
// its letter data are the store's (store/records/payment_reminder.hpp); the reminders name them as
// their own. The request's value form (Json(OrderedJson(request))) has its keys sorted.
#pragma once

#include <string>
#include <string_view>
#include <tuple>

#include "base/date.hpp"
#include "base/identifier.hpp"
#include "base/json.hpp"
#include "base/money.hpp"
#include "core/payments/reminder_data.hpp"
#include "store/records/field_table.hpp"
#include "store/records/payment_reminder.hpp"
#include "store/records/record_json.hpp"

namespace korvanta::core::payments {

// What the caller asks to be dunned, with the letter's own text, fee and deadline.
struct ReminderRequest {
  Identifier invoice_id{};
  store::ReminderLevel level = store::ReminderLevel::reminder;
  Date reminder_date{};
  Date deadline{};
  Money fee = 0;
  std::string text{};
  friend bool operator==(const ReminderRequest&, const ReminderRequest&) = default;
};

}  // namespace korvanta::core::payments

namespace korvanta::store {

// Keys matched exactly, unknown ones skipped, or the array of the members in list order.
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

}  // namespace korvanta::store
