// What is done to a customer's data outside the database: normalisation and validation, the making
// of a new record, the display name, and the JSON forms a customer travels in.
//
//   form                          writer / reader                 key order
//   `data` argument               read_customer_data              object (any order) or array of 12
//   canonical data value          customer_data_to_value          sorted
//   record text (results, log)    customer_to_json_text           declared: id, organization_id,
//                                 parse_customer                    the 12 data keys, the metadata
//   change payload                customer_to_json                sorted
#pragma once

#include <string>
#include <string_view>

#include "base/error.hpp"
#include "base/json.hpp"
#include "store/records/customer.hpp"
#include "store/workspace.hpp"

namespace korvanta::store {

// The record text, as nlohmann converts a Customer (the operation frame stores results this way).
void to_json(OrderedJson& json, const Customer& customer);
void to_json(OrderedJson& json, CustomerKind kind);

}  // namespace korvanta::store

namespace korvanta {

template <>
struct JsonRead<store::CustomerKind> {
  static JsonResult<store::CustomerKind> read(JsonReader& in);
};
// The record text; keys in any order, unknown keys ignored.
template <>
struct JsonRead<store::Customer> {
  static JsonResult<store::Customer> read(JsonReader& in);
};

}  // namespace korvanta

namespace korvanta::core {

// Normalises, then runs every rule; all failures of one call come back at once, in a fixed order.
Result<store::CustomerData> validate_customer_data(store::CustomerData data);

// A live record at version 1, made at the context's instant by its actor.
Result<store::Customer> new_customer(const store::OperationContext& context, store::CustomerData data);

// The one line that names a customer in lists, documents and e-mails.
std::string customer_display_name(const store::CustomerData& data);

// The `data` argument of create_customer and update_customer, taken exactly as sent.
JsonResult<store::CustomerData> read_customer_data(JsonReader& in);

// The data as received, for the canonical request.
Json customer_data_to_value(const store::CustomerData& data);

std::string customer_to_json_text(const store::Customer& customer);
Result<std::string> encode_customer(const store::Customer& customer);
Result<store::Customer> parse_customer(std::string_view text);
Json customer_to_json(const store::Customer& customer);

}  // namespace korvanta::core
