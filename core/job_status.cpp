/*
 * Answers questions about the job workflow from a table built at compile time, with one row per
 * status and one bit per permitted target. The check of a single move tests one bit, and the list
 * of targets is made by asking that same check for every status. Rows and bits are both addressed
 * by the numeric value of the status, so the table's row order has to match the enum's order.
 */
#include "core/job_status.hpp"

#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>

namespace korvanta::core {

namespace {

using store::JobStatus;
using enum store::JobStatus;

// Taken from the key list, so the table grows with it. A row not written out would be zero,
// meaning a status without any move.
constexpr std::size_t kStatusCount = store::kJobStatusKeys.size();

// A status with value 4 gives 1 << 4 = 16. The 16-bit set has room for values 0 to 15; a higher
// one would be cut to 0 by the cast.
constexpr std::uint16_t bit(JobStatus status) { return static_cast<std::uint16_t>(1U << static_cast<unsigned>(status)); }

constexpr std::uint16_t targets(std::initializer_list<JobStatus> statuses) {
  std::uint16_t set = 0;
  for (JobStatus status : statuses) set = static_cast<std::uint16_t>(set | bit(status));
  return set;
}

// Row = current status, in workflow order: the targets a user may request. Every status up to
// `qualitaetskontrolle` may also be closed (`abgeschlossen`) or cancelled (`storniert`); those two
// are folded into the rows so that each row reads as the whole answer.
constexpr std::array<std::uint16_t, kStatusCount> kTransitions{
    /* anfrage             */ targets({besichtigung, kalkulation, abgeschlossen, storniert}),
    /* besichtigung        */ targets({kalkulation, abgeschlossen, storniert}),
    /* kalkulation         */ targets({angebot_erstellt, abgeschlossen, storniert}),
    /* angebot_erstellt    */ targets({kalkulation, freigegeben, abgeschlossen, storniert}),
    /* freigegeben         */ targets({eingeplant, in_bearbeitung, abgeschlossen, storniert}),
    /* eingeplant          */ targets({in_bearbeitung, abgeschlossen, storniert}),
    /* in_bearbeitung      */ targets({qualitaetskontrolle, abgeschlossen, storniert}),
    /* qualitaetskontrolle */ targets({in_bearbeitung, abgeschlossen, storniert}),
    /* abgeschlossen       */ targets({storniert}),
    /* abgerechnet         */ targets({}),
    /* bezahlt             */ targets({}),
    /* storniert           */ targets({}),
};

// Evaluated by the compiler through the static_assert below, so a table edit that breaks one of
// these rules does not build. Bit i in row i would be a move of a status to itself.
constexpr bool table_keeps_its_invariants() {
  constexpr std::uint16_t never_targeted = targets({anfrage, abgerechnet, bezahlt});
  for (std::size_t i = 0; i < kStatusCount; ++i) {
    if ((kTransitions[i] & (1U << i)) != 0) return false;
    if ((kTransitions[i] & never_targeted) != 0) return false;
  }
  return kTransitions[static_cast<std::size_t>(abgerechnet)] == 0 &&
         kTransitions[static_cast<std::size_t>(bezahlt)] == 0 && kTransitions[static_cast<std::size_t>(storniert)] == 0;
}
static_assert(table_keeps_its_invariants());

}  // namespace

// `from` is used as an index without a range check, so it must be a real enumerator.
bool job_status_transition_allowed(JobStatus from, JobStatus to) {
  return (kTransitions[static_cast<std::size_t>(from)] & bit(to)) != 0;
}

std::vector<JobStatus> allowed_transitions(JobStatus from) {
  std::vector<JobStatus> result;
  for (std::size_t i = 0; i < kStatusCount; ++i) {
    const auto to = static_cast<JobStatus>(i);
    if (job_status_transition_allowed(from, to)) result.push_back(to);
  }
  return result;
}

// `abgeschlossen` is not among them: a completed job's details can still be edited.
bool job_status_frozen(JobStatus status) { return status == abgerechnet || status == bezahlt || status == storniert; }

std::optional<Timestamp> completed_at_after_move(JobStatus to, std::optional<Timestamp> completed_at, Timestamp at) {
  if (to == abgeschlossen) return at;
  if (to == in_bearbeitung) return std::nullopt;
  return completed_at;
}

}  // namespace korvanta::core
