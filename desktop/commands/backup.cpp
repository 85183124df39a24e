// The backup commands: backups, restoring one and recovering from an interrupted restore, and the
// export of all data.
// Rows whose service is not built yet take their arguments and answer "not_implemented".
#include "desktop/commands/command_row.hpp"

namespace korvanta::desktop {

namespace {

Outcome recover_restore(Call& c) {
  TRY(c.state());
  return unwired(c);
}

Outcome confirm_restore(Call& c) {
  TRY(c.state());
  return unwired(c);
}

Outcome cancel_restore(Call& c) {
  TRY(c.state());
  return unwired(c);
}

Outcome create_backup(Call& c) {
  TRY(c.state());
  return unwired(c);
}

Outcome choose_backup_for_restore(Call& c) {
  TRY(c.state());
  return unwired(c);
}

Outcome export_all_data(Call& c) {
  TRY(c.state());
  return unwired(c);
}

constexpr CommandRow kRows[] = {
    {"recover_restore", Runs::here, recover_restore},
    {"confirm_restore", Runs::here, confirm_restore},
    {"cancel_restore", Runs::here, cancel_restore},
    {"create_backup", Runs::pool, create_backup},
    {"choose_backup_for_restore", Runs::pool, choose_backup_for_restore},
    {"export_all_data", Runs::pool, export_all_data},
};

}  // namespace

CommandRows backup_rows() { return kRows; }

}  // namespace korvanta::desktop
