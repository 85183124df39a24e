// The start screen's figures of the whole workspace, without a period: what it holds, how its jobs
// spread over the statuses, and the invoices with money still open.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "base/date.hpp"
#include "base/error.hpp"
#include "base/identifier.hpp"
#include "base/money.hpp"
#include "core/invoice/balance.hpp"
#include "store/records/field_table.hpp"
#include "store/records/job.hpp"
#include "store/rows/connection.hpp"

namespace korvanta::core {

struct OpenInvoiceRow {
  Identifier id;
  std::string document_number;
  std::string customer_name;  // the recipient as printed
  Date issue_date;
  std::optional<Date> due_date;
  Money gross = 0;
  Money outstanding = 0;
  invoice::PaymentState state = invoice::PaymentState::open;
};

struct DashboardCounts {
  std::uint64_t customer_count = 0;  // not archived
  std::uint64_t vehicle_count = 0;   // not archived
  std::uint64_t job_count = 0;       // every status, archived ones too
  std::uint64_t issued_count = 0;    // invoices and cancellations
  // Status order, statuses without jobs left out.
  std::vector<std::pair<store::JobStatus, std::uint64_t>> jobs_by_status;
  std::uint64_t open_draft_count = 0;
  // Without a due date first, then by due date; equal ones by issue date, then number.
  std::vector<OpenInvoiceRow> open_invoices;
  Money outstanding_total = 0;
};

// Reads under the caller's hold of the store, one statement per figure.
Result<DashboardCounts> compute_dashboard(store::Connection connection, const Identifier& organization_id);

// The JSON text, keys in the order declared above (the field lists below).
std::string write_dashboard(const DashboardCounts& counts);

}  // namespace korvanta::core

namespace korvanta::store {

template <>
struct RecordFields<core::OpenInvoiceRow> {
  using V = core::OpenInvoiceRow;
  static constexpr std::string_view name = "OpenInvoice";
  static constexpr std::tuple fields{
      member_field<&V::id>("id"),
      member_field<&V::document_number>("document_number"),
      member_field<&V::customer_name>("customer_name"),
      member_field<&V::issue_date>("issue_date"),
      member_field<&V::due_date>("due_date"),
      member_field<&V::gross>("gross"),
      member_field<&V::outstanding>("outstanding"),
      member_field<&V::state>("state"),
  };
};

template <>
struct RecordFields<core::DashboardCounts> {
  using V = core::DashboardCounts;
  static constexpr std::string_view name = "DashboardCounts";
  static constexpr std::tuple fields{
      member_field<&V::customer_count>("customer_count"),
      member_field<&V::vehicle_count>("vehicle_count"),
      member_field<&V::job_count>("job_count"),
      member_field<&V::issued_count>("issued_count"),
      member_field<&V::jobs_by_status>("jobs_by_status"),
      member_field<&V::open_draft_count>("open_draft_count"),
      member_field<&V::open_invoices>("open_invoices"),
      member_field<&V::outstanding_total>("outstanding_total"),
  };
};

}  // namespace korvanta::store
