/*
 * Checks the limit for one request, the limit shared by all holds and the answers given when
 * either is passed. The total belongs to the process, so the checks for 0 need every earlier hold
 * to have ended.
 */
#include "desktop/assets/request_bound.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <utility>

namespace korvanta::desktop::assets {
namespace {

constexpr std::size_t MiB = 1024 * 1024;

TEST(RequestHold, ARequestIsKeptUpToTheBoundAndNotAByteMore) {
  {
    RequestHold hold;
    EXPECT_EQ(hold.take(max_request_bytes - 1), std::nullopt);
    // Fills the hold to exactly the limit; the refused byte after it must change neither count.
    EXPECT_EQ(hold.take(1), std::nullopt);
    EXPECT_EQ(hold.take(1), RequestRefusal::too_large);
    EXPECT_EQ(hold.bytes(), max_request_bytes);
    EXPECT_EQ(bytes_held_by_requests(), max_request_bytes);
  }
  EXPECT_EQ(bytes_held_by_requests(), 0u);
  RequestHold huge;
  EXPECT_EQ(huge.take(static_cast<std::size_t>(-1)), RequestRefusal::too_large);
  EXPECT_EQ(bytes_held_by_requests(), 0u);
}

TEST(RequestHold, TheRequestsHeldAtOnceShareTheBoundUntilTheyEnd) {
  std::optional<RequestHold> first(std::in_place);
  RequestHold second;
  ASSERT_EQ(first->take(10 * MiB), std::nullopt);
  EXPECT_EQ(second.take(6 * MiB), std::nullopt);
  // The second hold alone is far below the limit, but 10 + 6 MiB already fill the shared 16.
  EXPECT_EQ(second.take(1), RequestRefusal::too_many_at_once);
  EXPECT_EQ(second.bytes(), 6 * MiB);

  // A hold moves with its request's answer and counts once.
  RequestHold answered = std::move(*first);
  EXPECT_EQ(first->bytes(), 0u);
  EXPECT_EQ(bytes_held_by_requests(), 16 * MiB);
  // The moved-from hold counts 0, so its end gives nothing back and the total stays full.
  first.reset();
  EXPECT_EQ(second.take(1), RequestRefusal::too_many_at_once);
  // Assigning an empty hold releases the 10 MiB, which the second can then add to its 6 to reach
  // 16 exactly.
  answered = RequestHold();
  EXPECT_EQ(second.take(10 * MiB), std::nullopt);

  second.release();
  EXPECT_EQ(second.bytes(), 0u);
  EXPECT_EQ(bytes_held_by_requests(), 0u);
}

TEST(RequestRefusal, IsAnsweredAsTheDispatcherAnswersItsOwnRefusals) {
  const WebResponse large = refusal_response(RequestRefusal::too_large);
  EXPECT_EQ(large.status, 400);
  EXPECT_EQ(large.media_type, "application/json");
  EXPECT_EQ(large.body, R"("request refused: larger than 16777216 bytes")");
  EXPECT_EQ(refusal_response(RequestRefusal::too_many_at_once).body,
            R"("request refused: the requests read at once would hold more than 16777216 bytes")");
}

}  // namespace
}  // namespace korvanta::desktop::assets
