// The update commands: whether updates are configured, looking for one and installing it.
#include "desktop/commands/command_row.hpp"
#include "desktop/startup.hpp"
#include "desktop/updater/check_and_install.hpp"

namespace korvanta::desktop {

namespace {

// {configured, current_version}
Outcome update_status(Call& c) {
  AppState* state = TRY(c.state());
  OrderedJson value = OrderedJson::object();
  value["configured"] = state->update_service().has_value();
  value["current_version"] = app_version;
  return JsonAnswer{to_compact_text(value)};
}

Outcome check_for_update(Call& c) {
  AppState* state = TRY(c.state());
  return answer(update_check(*state), update_info_text);
}

// Answers only when the update did not go through, or null from an installer standing in for
// the real one: a real installation ends this process.
Outcome install_update(Call& c) {
  AppState* state = TRY(c.state());
  return answer(update_install(*state, c.app()));
}

constexpr CommandRow kRows[] = {
    {"update_status", Runs::here, update_status},
    {"check_for_update", Runs::pool, check_for_update},
    {"install_update", Runs::pool, install_update},
};

}  // namespace

CommandRows update_rows() { return kRows; }

}  // namespace korvanta::desktop
