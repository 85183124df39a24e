// The customer detail: the customer with its active vehicles and all of its jobs, as the customer
// page shows them.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "base/error.hpp"
#include "base/identifier.hpp"
#include "store/records/customer.hpp"
#include "store/records/job.hpp"
#include "store/records/vehicle.hpp"
#include "store/store.hpp"

namespace korvanta::core {

struct CustomerView {
  store::Customer customer;
  // Active vehicles only, by registration number, then make.
  std::vector<store::Vehicle> vehicles;
  // Archived ones too, highest job number first.
  std::vector<store::Job> jobs;
};

// None when the organization has no customer of this id (archived or not). The caller holds the
// store for the whole read.
Result<std::optional<CustomerView>> customer_view(store::Store& store, const Identifier& organization_id,
                                                  const Identifier& customer_id);

// {customer, vehicles, jobs}: the record texts of the three.
std::string write_customer_view(const CustomerView& view);

}  // namespace korvanta::core
