// preview_calculation through the dispatcher: it needs no database, so it answers also while the
// store could not be opened, and it writes nothing to the log.
#include <gtest/gtest.h>

#include <fstream>

#include "desktop/tests/test_support.hpp"

namespace korvanta::desktop {
namespace {

// One aluminium panel at 10000 with a surcharge of 25 percent: 10000 * 25 / 100 = 2500, so 12500
// in total. The 10 percent for adhesive does not apply, since the panel has adhesive false.
constexpr std::string_view kData =
    R"({"data":{"labour_unit":"hours","hourly_rate":9000,"aluminium_surcharge_percent":"25",)"
    R"("adhesive_surcharge_percent":"10","consumables_percent":"0","apply_consumables":false,)"
    R"("panels":[{"panel":"motorhaube","aluminium":true,"adhesive":false,"pricing":{"kind":"price","amount":10000}}],)"
    R"("items":[],"incidentals":{"cavity_labour_enabled":false,"cavity_labour_hours":"0","cavity_material":0,)"
    R"("adhesive_material":0,"rental_days":"0"}}})";

class PreviewCalculationCommand : public CommandTest {
 protected:
  // The unreadable file has to be in place before open_state looks for a database. The stream is a
  // temporary, so its content is written out and closed by then.
  PreviewCalculationCommand() {
    // Not a database: the store stays closed with its open error.
    std::ofstream(dir_.path() / "korvanta.db") << std::string(4096, 'x');
    open_state();
  }
};

TEST_F(PreviewCalculationCommand, AnswersTotalsWithoutAnOpenDatabase) {
  ASSERT_TRUE(state_->open_error().has_value());
  // Opening the broken file may have logged something already, so the count is compared before and
  // after the command.
  const auto log_before = log_lines().size();
  EXPECT_EQ(call_text("preview_calculation", kData),
            R"(ok {"panel_lines":[{"panel":"motorhaube","base":10000,"surcharge":2500,"total":12500}],)"
            R"("item_totals":[],"dent_removal":12500,"labour":0,"paint":0,"parts":0,"consumables":0,)"
            R"("cavity_labour":0,"paint_material":0,"rental_car":0,"extras":0,"net_total":12500})");
  EXPECT_EQ(log_lines().size(), log_before);
}

TEST_F(PreviewCalculationCommand, RefusesBadDataWithItsFieldErrorsOrTheReadersText) {
  std::string long_note(kData);
  // 16 is the length of "aluminium":true with its quotes, so the match is replaced by itself plus
  // a note of 501 characters.
  long_note.replace(long_note.find(R"("aluminium":true)"), 16, R"("aluminium":true,"note":")" + std::string(501, 'n') + "\"");
  EXPECT_EQ(call_text("preview_calculation", long_note),
            R"(error {"code":"validation_failed","fields":[{"code":"too_long","field":"panels.note"}],)"
            R"("kind":"validation","message":"validation failed: panels.note: too_long"})");
  // A missing argument is answered with a plain string, a failed validation with an object that
  // lists its fields.
  EXPECT_EQ(call_text("preview_calculation", "{}"),
            "error \"invalid args `data` for command `preview_calculation`: "
            "command preview_calculation missing required key data\"");
}

}  // namespace
}  // namespace korvanta::desktop
