// The statements behind the lists and the detail reads. Each is one fixed text, picked by this enum
// and built from the tables' column lists, so every list returns whole records in the reader's
// column order; the lists that show names beside their records join them in the same statement
// (never a statement per item). Each text is prepared once per connection (the statement cache).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace korvanta::store {

enum class ListQuery : std::uint8_t {
  // ?1 organization, ?2 include archived (1 or 0), ?3 search text (trimmed) or NULL.
  customers,
  // ?1 organization, ?3 search text or NULL; archived vehicles never. `_of_customer`: ?2 the
  // customer. `_with_names`: the customer's name columns joined.
  vehicles,
  vehicles_of_customer,
  vehicles_with_names,
  vehicles_of_customer_with_names,
  // As customers.
  employees,
  // ?1 organization; archived jobs too. `_of_status`: ?2 status key. `_of_customer`: ?2 customer.
  jobs,
  jobs_of_status,
  jobs_of_customer,
  // The job with the name columns of its customer, vehicle and employee joined. ?1 organization;
  // `_of_status` ?2 status key; `_of_vehicle` ?2 vehicle; `_by_id` ?2 job.
  job_items,
  job_items_of_status,
  job_items_of_vehicle,
  job_item_by_id,
  // ?1 organization, ?2 and ?3 the first and the last planned-start text of the widened period,
  // ?4 and ?5 its first and last day; cancelled jobs never.
  calendar_job_items,
  // A job's photos (oldest first) and case documents (newest first): ?1 organization, ?2 job;
  // archived ones only `_with_archived`.
  job_photos,
  job_photos_with_archived,
  job_case_documents,
  job_case_documents_with_archived,
  // What a period's statistics count: ?1 organization, ?2 and ?3 the first creation instant text
  // and the one after the last (a superset of the period; the caller keeps the period's own by
  // date). The vehicles not archived, each its customer, creation instant and customer's name
  // columns; the saved calculations of the jobs not billed, paid or cancelled (archived ones too),
  // each with its job's creation instant.
  vehicles_created_with_names,
  open_job_calculations_created,
};

const std::string& list_statement(ListQuery query);

// The name columns of the `customer` joined to a list's rows, read by customer_name_columns
// (store/queries/job_items.hpp).
inline constexpr std::string_view kCustomerNameColumns =
    "customer.kind AS customer_kind, customer.company_name AS customer_company_name, "
    "customer.first_name AS customer_first_name, customer.last_name AS customer_last_name";

}  // namespace korvanta::store
