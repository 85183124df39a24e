// Issued invoices and cancellations written straight into their table, with a real snapshot, for
// the tests of what follows an issued document: payments, reminders and the job's billing status.
// Shared by the core and the desktop tests.
#pragma once

#include <optional>
#include <string>

#include "base/date.hpp"
#include "base/identifier.hpp"
#include "base/money.hpp"
#include "core/invoice/snapshot.hpp"
#include "store/store.hpp"
#include "store/records/job.hpp"
#include "store/workspace.hpp"

namespace korvanta::core::testing {

struct InvoiceSeed {
  Money gross = 50000;
  std::optional<Money> net{};  // none: the gross, without tax
  std::string number = "RE-2026-0001";
  Date issue_date{2026, 1, 20};
  std::optional<Date> due_date = Date{2026, 3, 10};
  std::optional<Identifier> job_id{};
  std::string recipient = "Anna Blech";
  std::optional<store::BankAccount> bank = store::BankAccount{"Dellen GmbH", "DE89370400440532013000", "COBADEFFXXX",
                                                              "Commerzbank"};
};

// The organization's first customer, made on first use.
Identifier seed_customer(store::Store& store, const store::OperationContext& context);
Identifier seed_job(store::Store& store, const store::OperationContext& context, store::JobStatus status);
store::DocumentSnapshot seed_snapshot(const InvoiceSeed& seed);
Identifier seed_invoice(store::Store& store, const store::OperationContext& context, const InvoiceSeed& seed);
// The cancellation of an invoice seeded with `seed`.
Identifier seed_cancellation(store::Store& store, const store::OperationContext& context, const Identifier& invoice_id,
                             const InvoiceSeed& seed);

}  // namespace korvanta::core::testing
