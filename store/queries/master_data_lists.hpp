// The lists of customers, vehicles, employees and jobs of one organization, in display order.
// Each runs one statement directly on the store's connection (inside the caller's transaction
// when one is open) and returns whole records; no row of another organization ever appears, an
// empty result is an empty list, and a row that does not read fails the whole list.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "base/error.hpp"
#include "base/identifier.hpp"
#include "base/list_text.hpp"
#include "store/records/customer.hpp"
#include "store/records/employee.hpp"
#include "store/records/job.hpp"
#include "store/records/vehicle.hpp"
#include "store/store.hpp"

namespace korvanta::store {

// A search text matches a record when one of the searched columns contains it (trimmed; ASCII
// letters without regard to case; "%", "_", "\" and U+0000 only as themselves; the rule is
// store/queries/search_rule.hpp). Callers pass a text that is empty or white space only as absent.

// By company name (last name when there is none), then first name, ASCII case folded.
Result<std::vector<Customer>> store_list_customers(Store& store, const Identifier& organization_id,
                                                   std::optional<std::string_view> search, bool include_archived);
// The same list as the answer's text, each row written straight into it as it is read: the bytes
// record_list_text gives for the records above (handed to `pieces` as it grows, when given).
Result<std::string> customer_list_text(Store& store, const Identifier& organization_id,
                                       std::optional<std::string_view> search, bool include_archived,
                                       AnswerPieces* pieces = nullptr);
// Active vehicles only, of one customer when given; by registration number, then make.
Result<std::vector<Vehicle>> store_list_vehicles(Store& store, const Identifier& organization_id,
                                                 const std::optional<Identifier>& customer_id,
                                                 std::optional<std::string_view> search);
// By last name, then first name, ASCII case folded.
Result<std::vector<Employee>> store_list_employees(Store& store, const Identifier& organization_id,
                                                   std::optional<std::string_view> search, bool include_archived);
// Every job (archived ones too), of one status when given; highest job number first.
Result<std::vector<Job>> store_list_jobs(Store& store, const Identifier& organization_id,
                                         std::optional<JobStatus> status);
// The jobs of one customer (archived ones too), in the same order.
Result<std::vector<Job>> store_list_customer_jobs(Store& store, const Identifier& organization_id,
                                                  const Identifier& customer_id);

}  // namespace korvanta::store
