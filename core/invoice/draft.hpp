// An invoice draft: the editable, not yet numbered stage of an invoice. Its content says who is
// billed, for which job and service date, the lines, the notes for the customer and the draft's
// own payment terms. A draft is open until an invoice is issued from it; an issued draft never
// changes again, and only an open one can be discarded (deleted).
//
// Its columns and JSON forms come from its field list below (store/records/field_table.hpp): the
// record text keeps the sixteen keys in declaration order, the `data` argument is read by
// `store::read_record_data<InvoiceDraft>` and the canonical content is `store::data_value`.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/date.hpp"
#include "base/enum_table.hpp"
#include "base/error.hpp"
#include "base/identifier.hpp"
#include "base/json.hpp"
#include "base/record_meta.hpp"
#include "core/invoice/draft_line.hpp"
#include "store/records/enum_keys.hpp"
#include "store/records/field_table.hpp"
#include "store/records/record_json.hpp"
#include "store/workspace.hpp"

namespace korvanta::core::invoice {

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

}  // namespace korvanta::core::invoice

namespace korvanta::store {
template <>
struct EnumKeys<core::invoice::DraftStatus> {
  static constexpr const auto& keys = core::invoice::kDraftStatusKeys;
};
}  // namespace korvanta::store

namespace korvanta::core::invoice {

inline constexpr std::string_view kInvoiceDraftEntity = "invoice_draft";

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

// Trims the texts (an empty unit or note becomes none) and normalises the decimals (2.50 -> 2.5,
// -0 -> 0), then reports every failing check: per line, in line order, the description, the
// quantity, the discount and the tax code; then more than 500 lines; then the notes and the terms.
// Whether a tax code is configured is not looked at here.
Result<InvoiceDraftData> validate_draft(InvoiceDraftData data);

// A new open draft at version 1 with a new id, made at the context's instant by its actor, of the
// content as validate_draft returned it.
Result<InvoiceDraft> new_invoice_draft(const store::OperationContext& context, InvoiceDraftData data);

// The record text, as nlohmann converts a draft (the operation frame stores results this way).
void to_json(OrderedJson& json, const InvoiceDraft& draft);
std::string invoice_draft_text(const InvoiceDraft& draft);

}  // namespace korvanta::core::invoice

namespace korvanta::store {

// A draft is never archived, so an update leaves `archived_at` alone.
template <>
struct RecordFields<core::invoice::InvoiceDraft> {
  using Draft = core::invoice::InvoiceDraft;
  using Data = core::invoice::InvoiceDraftData;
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
