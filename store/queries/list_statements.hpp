// The statements behind the lists of master data, jobs and open drafts. Each is one fixed text,
// picked by this enum and built from the table's column list, so every list returns whole records
// in the reader's column order.
#pragma once

#include <cstdint>
#include <string>

namespace korvanta::store {

enum class ListQuery : std::uint8_t {
  // ?1 organization, ?2 include archived (1 or 0), ?3 search pattern or NULL.
  customers,
  // ?1 organization, ?2 customer or NULL, ?3 search pattern or NULL; archived vehicles never.
  vehicles,
  // As customers.
  employees,
  // ?1 organization, ?2 status key or NULL; archived jobs too.
  jobs,
  // ?1 organization.
  open_drafts,
};

const std::string& list_statement(ListQuery query);

}  // namespace korvanta::store
