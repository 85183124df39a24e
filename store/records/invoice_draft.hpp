// The stored invoice draft: the editable, not yet numbered stage of an invoice. Its content says
// who is billed, for which job and service date, the lines, the notes for the customer and the
// draft's own payment terms. A draft is open until an invoice is issued from it; an issued draft
// never changes again, and only an open one can be discarded (deleted).
//
// Its columns and JSON forms come from the field lists below (field_table.hpp): the record text
// keeps the sixteen keys in declaration order, the `data` argument is read by
// `read_record_data<InvoiceDraft>` and the canonical content is `data_value`. The lines column is
// compact JSON text of the line form.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "base/date.hpp"
#include "base/decimal.hpp"
#include "base/enum_table.hpp"
#include "base/identifier.hpp"
#include "base/money.hpp"
#include "base/record_meta.hpp"
#include "store/records/enum_keys.hpp"
#include "store/records/field_table.hpp"

namespace korvanta::store {

// One line of a draft: what is billed, how much of it, at which price and under which tax code.
// The estimate lines of a calculation produce these too.
struct DraftLine {
  std::string description{};
  Decimal quantity{};
  std::optional<std::string> unit{};
  Money unit_price = 0;
  Decimal discount_percent{};
  // Names a configured tax code byte for byte.
  std::string tax_code{};
  friend bool operator==(const DraftLine&, const DraftLine&) = default;
};

// The six keys in declaration order, a missing unit as null; `Json(...)` of it is the value form.
// Decimals only as strings, the price only as a whole JSON integer; `unit` may be missing or null.
// The array of the six values reads as well.
template <>
struct RecordFields<DraftLine> {
  using T = DraftLine;
  static constexpr std::string_view name = "DraftLine";
  static constexpr std::tuple fields{
      member_field<&T::description>("description"),
      member_field<&T::quantity>("quantity"),
      member_field<&T::unit>("unit"),
      member_field<&T::unit_price>("unit_price"),
      member_field<&T::discount_percent>("discount_percent"),
      member_field<&T::tax_code>("tax_code"),
  };
};

struct InvoiceDraftData {
  Identifier customer_id{};
  std::optional<Identifier> job_id{};
  std::optional<Date> service_date{};
  std::vector<DraftLine> lines{};
  std::optional<std::string> customer_notes{};
  // None: the configuration's terms apply when the invoice is issued.
  std::optional<std::uint16_t> payment_terms_days{};
  friend bool operator==(const InvoiceDraftData&, const InvoiceDraftData&) = default;
};

// The order is the order of the key table; do not reorder.
enum class DraftStatus : std::uint8_t { open, issued };
inline constexpr auto kDraftStatusKeys = key_table<DraftStatus>("open", "issued");

template <>
struct EnumKeys<DraftStatus> {
  static constexpr const auto& keys = kDraftStatusKeys;
};

struct InvoiceDraft {
  Identifier id{};
  Identifier organization_id{};
  DraftStatus status = DraftStatus::open;
  // Present exactly when the draft is issued.
  std::optional<Identifier> issued_document_id{};
  InvoiceDraftData data{};
  RecordMeta meta{};
  friend bool operator==(const InvoiceDraft&, const InvoiceDraft&) = default;
};

// A draft is never archived, so an update leaves `archived_at` alone.
template <>
struct RecordFields<InvoiceDraft> {
  using Draft = InvoiceDraft;
  using Data = InvoiceDraftData;
  static constexpr std::string_view table = "invoice_draft";
  static constexpr std::string_view name = "InvoiceDraft";
  static constexpr auto data = &Draft::data;
  static constexpr std::string_view data_name = "InvoiceDraftData";
  static constexpr bool update_archives = false;
  static constexpr std::tuple fields{
      key_field<&Draft::id>("id"),
      key_field<&Draft::organization_id>("organization_id"),
      record_field<&Draft::status>("status"),
      record_field<&Draft::issued_document_id>("issued_document_id"),
      data_field<&Data::customer_id>("customer_id"),
      data_field<&Data::job_id>("job_id"),
      data_field<&Data::service_date>("service_date"),
      data_field<&Data::lines>("lines"),
      data_field<&Data::customer_notes>("customer_notes"),
      data_field<&Data::payment_terms_days>("payment_terms_days"),
  };
};

}  // namespace korvanta::store
