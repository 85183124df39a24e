// Job numbers: the prefix setting as stored, at least five digits, and the organization's own
// series.
#include "core/job_number.hpp"

#include <gtest/gtest.h>

#include "core/tests/frame_fixture.hpp"
#include "store/rows/settings.hpp"

namespace korvanta::core {
namespace {

// Text is taken over without trimming, so the blanks around W- survive. An absent setting and a
// value of another type, here a number, null or an array, fall back to A- instead of failing.
TEST(JobNumber, PrefixComesFromAStringSettingExactlyAsStored) {
  struct Case {
    std::optional<Json> setting;
    const char* prefix;
  };
  const Case cases[] = {
      {std::nullopt, "A-"},     {Json("K-"), "K-"},   {Json(""), ""},       {Json(" W- "), " W- "},
      {Json(7), "A-"},          {Json(nullptr), "A-"}, {Json::array({"B-"}), "A-"},
  };
  for (const auto& c : cases) EXPECT_EQ(job_number_prefix(c.setting), c.prefix);
}

// Five digits is a minimum, not a limit: 42 is padded to 00042, while 100000 keeps its six digits
// and is not cut.
TEST(JobNumber, NumberHasAtLeastFiveDigits) {
  EXPECT_EQ(format_job_number("A-", 1), "A-00001");
  EXPECT_EQ(format_job_number("A-", 99999), "A-99999");
  EXPECT_EQ(format_job_number("A-", 100000), "A-100000");
  EXPECT_EQ(format_job_number("", 42), "00042");
}

TEST(JobNumber, DrawsTheOrganizationsSeriesWithItsPrefix) {
  testing::FrameDatabase db;
  const auto other = db.add_organization("Zweitbetrieb");
  // Each draw commits in its own transaction, so the next one continues from the stored state.
  auto draw = [&](const store::OperationContext& context) {
    return store::write_transaction(db.store(),
                                    [&](store::Transaction& tx) { return next_job_number(tx, context); });
  };
  EXPECT_EQ(draw(db.context()).value(), "A-00001");
  EXPECT_EQ(draw(db.context()).value(), "A-00002");

  auto stored = store::write_transaction(db.store(), [&](store::Transaction& tx) {
    return store::write_setting(tx, other, kJobNumberPrefixSetting, Json(" Z/"), std::nullopt);
  });
  ASSERT_TRUE(stored);
  // The second organization starts at 1 although two numbers were already drawn in the first, and
  // its blank in the prefix is kept. The draw after it shows that the first series went on
  // undisturbed to 3.
  EXPECT_EQ(draw(other).value(), " Z/00001");
  EXPECT_EQ(draw(db.context()).value(), "A-00003");

  // A draw whose transaction rolls back is handed out again.
  auto rolled_back = store::write_transaction(db.store(), [&](store::Transaction& tx) -> Result<std::string> {
    // Draws A-00004 and then returns an error, which makes the transaction roll back. The counter
    // goes back with it, so the next draw gets the same number and the series has no gap.
    TRY(next_job_number(tx, db.context()));
    return std::unexpected(CoreError::rule("stop"));
  });
  ASSERT_FALSE(rolled_back);
  EXPECT_EQ(draw(db.context()).value(), "A-00004");
}

}  // namespace
}  // namespace korvanta::core
