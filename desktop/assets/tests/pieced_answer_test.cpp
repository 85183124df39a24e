#include "desktop/assets/pieced_answer.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "base/list_text.hpp"
#include "desktop/assets/tests/gunzip.hpp"

namespace korvanta::desktop::assets {
namespace {

using testing::gunzip;

// What the transport was given, in order.
struct Sent {
  std::optional<WebResponse> head;
  std::vector<std::string> bytes;  // the head's first, then each write
  bool ended = false;
  std::size_t writes_after_end = 0;
};

class RecordedOutput final : public PieceOutput {
 public:
  explicit RecordedOutput(Sent& sent) : sent_(sent) {}
  void begin(WebResponse head) override {
    sent_.bytes.push_back(head.body);
    sent_.head = std::move(head);
  }
  void write(std::string bytes) override {
    if (sent_.ended) ++sent_.writes_after_end;
    sent_.bytes.push_back(std::move(bytes));
  }
  void end() override { sent_.ended = true; }

 private:
  Sent& sent_;
};

std::string item(int n) {
  // Of the length of a job with its names: about a kilobyte, with text that needs no escape.
  return "{\"n\":" + std::to_string(n) + ",\"customer_name\":\"Jürgen Weiß\",\"damage\":\"" + std::string(1000, 'd') +
         "\"}";
}

// Writes `count` items as the long lists write theirs, through `pieces` when given.
std::string write_list(int count, AnswerPieces* pieces) {
  ListText text(pieces);
  for (int n = 0; n < count; ++n) text.next_item() += item(n);
  return std::move(text).finish();
}

TEST(PiecedAnswer, ALongListGoesOutInPiecesThatJoinToItsAnswer) {
  const std::string whole = write_list(3000, nullptr);
  for (const bool packed : {false, true}) {
    Sent sent;
    PiecedAnswer pieced(packed, std::make_unique<RecordedOutput>(sent));
    const std::string rest = write_list(3000, &pieced);
    // The first piece left while the rows were still being written: about a screen of rows.
    ASSERT_TRUE(sent.head) << packed;
    EXPECT_FALSE(sent.ended);
    EXPECT_EQ(pieced.finish(WebResponse{200, "application/json", {}, rest}), std::nullopt);
    EXPECT_TRUE(sent.ended);
    EXPECT_EQ(sent.writes_after_end, 0u);

    EXPECT_EQ(sent.head->status, 200);
    EXPECT_EQ(sent.head->media_type, "application/json");
    const auto& headers = sent.head->headers;
    EXPECT_NE(std::ranges::find(headers, std::pair<std::string, std::string>(pieces_header, "yes")), headers.end());
    EXPECT_EQ(std::ranges::find(headers, std::pair<std::string, std::string>(packed_header, "gzip")) != headers.end(),
              packed);

    std::string joined;
    for (const auto& bytes : sent.bytes) joined += bytes;
    EXPECT_EQ(packed ? gunzip(joined) : joined, whole) << packed;
    // Each piece, flushed, unpacks on its own to whole items: the page can read the first at once.
    const std::string first = packed ? gunzip(sent.bytes.front()) : sent.bytes.front();
    EXPECT_GE(first.size(), ListText::first_piece_bytes);
    EXPECT_LT(first.size(), ListText::first_piece_bytes + 2 * item(0).size());
    EXPECT_EQ(first.back(), '}');
    EXPECT_EQ(whole.substr(0, first.size()), first);
  }
}

TEST(PiecedAnswer, AFailureAfterTheFirstPieceCutsTheTextShort) {
  for (const bool packed : {false, true}) {
    Sent sent;
    PiecedAnswer pieced(packed, std::make_unique<RecordedOutput>(sent));
    (void)write_list(200, &pieced);
    ASSERT_TRUE(sent.head);
    EXPECT_EQ(pieced.finish(WebResponse{400, "application/json", {}, R"({"code":"storage"})"}), std::nullopt);
    EXPECT_TRUE(sent.ended);
    std::string joined;
    for (const auto& bytes : sent.bytes) joined += bytes;
    const std::string text = packed ? gunzip(joined) : joined;
    // Never an answer: the array is not closed, and nothing of the failure is in it.
    EXPECT_EQ(write_list(200, nullptr).substr(0, text.size()), text);
    EXPECT_EQ(text.back(), '}');
    EXPECT_EQ(text.find("storage"), std::string::npos);
  }
}

TEST(PiecedAnswer, AnAnswerShorterThanAPieceIsAnsweredAsAnyOther) {
  const std::string short_list = write_list(10, nullptr);
  const std::string long_single = std::string(pack_from_bytes * 2, ' ') + "null";
  const WebResponse cases[] = {
      {200, "application/json", {}, short_list},
      {400, "application/json", {}, R"({"code":"storage"})"},
      {200, "application/json", {}, long_single},  // long, but not a list: no pieces
  };
  for (const auto& answer : cases) {
    for (const bool packed : {false, true}) {
      Sent sent;
      PiecedAnswer pieced(packed, std::make_unique<RecordedOutput>(sent));
      auto response = pieced.finish(answer);
      ASSERT_TRUE(response);
      EXPECT_FALSE(sent.head);
      WebResponse expected = answer;
      if (packed) pack_answer(expected);
      EXPECT_EQ(response->headers, expected.headers);
      EXPECT_EQ(response->body, expected.body);
    }
  }
}

TEST(PiecedAnswer, OnlyARequestThatSaysYesTakesPieces) {
  const std::pair<const char*, bool> cases[] = {{"yes", true}, {" Yes ", true}, {"", false}, {"no", false}, {"yess", false}};
  for (const auto& [value, takes] : cases) EXPECT_EQ(accepts_pieces(value), takes) << value;
}

}  // namespace
}  // namespace korvanta::desktop::assets
