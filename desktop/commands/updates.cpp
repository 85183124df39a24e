// The update commands: whether updates are configured, looking for one and installing it.
#include <optional>
#include <string>
#include <string_view>
#include <tuple>

#include "desktop/commands/command_row.hpp"
#include "desktop/startup.hpp"
#include "desktop/updater/check_and_install.hpp"
#include "store/records/record_json.hpp"

namespace korvanta::desktop {

namespace {

struct UpdateStatus {
  bool configured = false;
  std::string current_version;
};

}  // namespace

}  // namespace korvanta::desktop

namespace korvanta::store {

template <>
struct RecordFields<desktop::UpdateStatus> {
  using V = desktop::UpdateStatus;
  static constexpr std::string_view name = "UpdateStatus";
  static constexpr std::tuple fields{member_field<&V::configured>("configured"),
                                     member_field<&V::current_version>("current_version")};
};

}  // namespace korvanta::store

namespace korvanta::desktop {

namespace {

Outcome update_status(Call& c) {
  AppState* state = TRY(c.state());
  return JsonAnswer{json_text(UpdateStatus{state->update_service().has_value(), std::string(app_version)})};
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
    {"update_status", Runs::here, update_status, {}, answers<UpdateStatus>},
    {"check_for_update", Runs::pool, check_for_update, {}, answers<std::optional<UpdateInfo>>},
    {"install_update", Runs::pool, install_update, {}, answers_null},
};

}  // namespace

CommandRows update_rows() { return kRows; }

}  // namespace korvanta::desktop
