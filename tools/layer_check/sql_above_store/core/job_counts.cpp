// A count that belongs in store/rows, written in core.
#include "store/rows/connection.hpp"

int count_jobs(korvanta::store::Connection connection) {
  auto stmt = connection.prepare(
      "SELECT count(*) FROM job "
      "WHERE organization_id = ?1");
  return stmt ? 1 : 0;
}
