// The status workflow: every one of the 144 (current, target) pairs, the lists shown with a job,
// the completion time, and the status's JSON form.
#include "core/job_status.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/json.hpp"
#include "store/records/enum_keys_json.hpp"

namespace korvanta::core {
namespace {

using store::JobStatus;

// Rows: current status; columns: target status; both in workflow order. 'x' = the move is allowed.
//                                 anfr besi kalk ange frei eing inbe qual absl abre beza stor
constexpr const char* kExpected[12] = {
    /* anfrage             */ ".xx.....x..x",
    /* besichtigung        */ "..x.....x..x",
    /* kalkulation         */ "...x....x..x",
    /* angebot_erstellt    */ "..x.x...x..x",
    /* freigegeben         */ ".....xx.x..x",
    /* eingeplant          */ "......x.x..x",
    /* in_bearbeitung      */ ".......xx..x",
    /* qualitaetskontrolle */ "......x.x..x",
    /* abgeschlossen       */ "...........x",
    /* abgerechnet         */ "............",
    /* bezahlt             */ "............",
    /* storniert           */ "............",
};

TEST(JobStatusWorkflow, EveryPairFollowsTheTransitionTable) {
  for (std::size_t from = 0; from < 12; ++from) {
    std::vector<JobStatus> expected_targets;
    for (std::size_t to = 0; to < 12; ++to) {
      const bool expected = kExpected[from][to] == 'x';
      const auto f = static_cast<JobStatus>(from);
      const auto t = static_cast<JobStatus>(to);
      EXPECT_EQ(job_status_transition_allowed(f, t), expected)
          << store::job_status_key(f) << " -> " << store::job_status_key(t);
      if (expected) expected_targets.push_back(t);
    }
    // The list shown with a job is the same row, in workflow order.
    EXPECT_EQ(allowed_transitions(static_cast<JobStatus>(from)), expected_targets)
        << store::job_status_key(static_cast<JobStatus>(from));
  }
}

TEST(JobStatusWorkflow, FrozenStatusesAreTheThreeWithoutManualMoves) {
  for (std::size_t i = 0; i < 12; ++i) {
    const auto status = static_cast<JobStatus>(i);
    const bool frozen = status == JobStatus::abgerechnet || status == JobStatus::bezahlt || status == JobStatus::storniert;
    EXPECT_EQ(job_status_frozen(status), frozen) << store::job_status_key(status);
  }
}

TEST(JobStatusWorkflow, CompletionTimeIsSetByClosingClearedByReworkKeptOtherwise) {
  const Timestamp earlier{1'700'000'000'000};
  const Timestamp at{1'800'000'000'000};
  EXPECT_EQ(completed_at_after_move(JobStatus::abgeschlossen, std::nullopt, at), at);
  EXPECT_EQ(completed_at_after_move(JobStatus::abgeschlossen, earlier, at), at);
  EXPECT_EQ(completed_at_after_move(JobStatus::in_bearbeitung, earlier, at), std::nullopt);
  EXPECT_EQ(completed_at_after_move(JobStatus::storniert, earlier, at), earlier);
  EXPECT_EQ(completed_at_after_move(JobStatus::kalkulation, std::nullopt, at), std::nullopt);
}

TEST(JobStatusJson, ReadsTheExactKeysAndTheUnitObject) {
  EXPECT_EQ(from_json_text<JobStatus>(R"("in_bearbeitung")"), JobStatus::in_bearbeitung);
  EXPECT_EQ(from_json_value<JobStatus>(parse_json(R"({"abgeschlossen":null})").value()), JobStatus::abgeschlossen);

  auto capital = from_json_value<JobStatus>(Json("Anfrage"));
  ASSERT_FALSE(capital);
  EXPECT_EQ(capital.error().text(),
            "unknown variant `Anfrage`, expected one of `anfrage`, `besichtigung`, `kalkulation`, `angebot_erstellt`, "
            "`freigegeben`, `eingeplant`, `in_bearbeitung`, `qualitaetskontrolle`, `abgeschlossen`, `abgerechnet`, "
            "`bezahlt`, `storniert`");
  EXPECT_FALSE(from_json_value<JobStatus>(Json(3)));
  EXPECT_FALSE(from_json_value<JobStatus>(Json(nullptr)));

  OrderedJson written = JobStatus::qualitaetskontrolle;
  EXPECT_EQ(to_compact_text(written), R"("qualitaetskontrolle")");
  Json sorted = JobStatus::storniert;
  EXPECT_EQ(to_compact_text(sorted), R"("storniert")");
}

}  // namespace
}  // namespace korvanta::core
