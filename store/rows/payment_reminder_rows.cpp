#include "store/rows/payment_reminder_rows.hpp"

#include <fmt/format.h>

namespace korvanta::store {

std::string payment_reminders_of_invoice_sql(std::string_view columns) {
  return fmt::format(
      "SELECT {} FROM payment_reminder WHERE organization_id = ?1 AND invoice_id = ?2 ORDER BY created_at, rowid",
      columns);
}

}  // namespace korvanta::store
