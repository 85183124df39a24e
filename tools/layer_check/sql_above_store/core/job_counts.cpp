// A count that belongs in store/rows, written in core, and a statement prepared from its name.
#include "store/rows/connection.hpp"

int count_jobs(korvanta::store::Connection connection) {
  auto stmt = connection.prepare(
      "SELECT count(*) FROM job "
      "WHERE organization_id = ?1");
  return stmt ? 1 : 0;
}

int count_again(korvanta::store::Connection connection, const std::string& count_sql) {
  return connection.prepare(count_sql) ? 1 : 0;
}

// A service's own prepare step holds no statement.
int plan(Service& service) { return service.prepare(store, context) ? 1 : 0; }
