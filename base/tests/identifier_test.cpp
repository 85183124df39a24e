/*
 * Pins how identifiers are read, refused, written and generated. parse_identifier and
 * parse_identifier_reason are fed the same bad texts and must agree. The generator tests replace
 * the clock and, where exact bits matter, the random source, so the layout of a new identifier can
 * be spelled out digit by digit. The last test shares one generator among threads and then repeats
 * the checks on new_id with the real clock.
 */
#include "base/identifier.hpp"
#include "base/identifier_fmt.hpp"
#include "base/identifier_json.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <set>
#include <thread>
#include <unordered_set>

namespace korvanta {
namespace {

const std::string kCanonical = "0190a0b0-c0d0-7abc-8def-0123456789ab";

TEST(Identifier, ReadsTheFourTextForms) {
  // Capitals, missing hyphens, braces and the urn prefix all lead to one value, which is written
  // back in lower case with hyphens.
  const char* forms[] = {
      "0190a0b0-c0d0-7abc-8def-0123456789ab",
      "0190A0B0-C0D0-7ABC-8DEF-0123456789AB",
      "0190a0b0c0d07abc8def0123456789ab",
      "{0190a0b0-c0d0-7abc-8def-0123456789ab}",
      "urn:uuid:0190a0b0-c0d0-7ABC-8def-0123456789ab",
  };
  for (const char* form : forms) {
    auto id = parse_identifier(form);
    ASSERT_TRUE(id) << form;
    EXPECT_EQ(uuid_string(*id), kCanonical) << form;
  }
}

TEST(Identifier, RefusesOtherTextsWithAReason) {
  struct Case {
    const char* text;
    const char* reason;
  };
  // Characters are checked before lengths: "zz" is too short as well, but the z is reported.
  // Character positions count from 1, groups from 0, so the short second group is "group 1".
  // Braces and the urn prefix need the hyphenated form or lower case respectively; a brace without
  // its partner is reported as a bad character.
  const Case cases[] = {
      {"", "invalid length: expected length 32 for simple format, found 0"},
      {"abc", "invalid length: expected length 32 for simple format, found 3"},
      {"0190a0b0-c0d0-7abc-8def-0123456789az",
       "invalid character: expected an optional prefix of `urn:uuid:` followed by [0-9a-fA-F-], found `z` at 36"},
      {"zz", "invalid character: expected an optional prefix of `urn:uuid:` followed by [0-9a-fA-F-], found `z` at 1"},
      {"0190a0b0-c0d0-7abc-8def", "invalid group count: expected 5, found 4"},
      {"0190a0b0-c0d-07abc-8def-0123456789ab", "invalid group length in group 1: expected 4, found 3"},
      {"0190a0b0-c0d0-7abc-8def-0123456789abc", "invalid group length in group 4: expected 12, found 13"},
      {"{0190a0b0c0d07abc8def0123456789ab}", "invalid group count: expected 5, found 1"},
      {"URN:UUID:0190a0b0-c0d0-7abc-8def-0123456789ab",
       "invalid character: expected an optional prefix of `urn:uuid:` followed by [0-9a-fA-F-], found `U` at 1"},
      {"0190a0b0-c0d0-7abc-8def-0123456789ä",
       "invalid character: expected an optional prefix of `urn:uuid:` followed by [0-9a-fA-F-], found `ä` at 35"},
      {"{0190a0b0-c0d0-7abc-8def-0123456789ab]",
       "invalid character: expected an optional prefix of `urn:uuid:` followed by [0-9a-fA-F-], found `{` at 1"},
      {"0190a0b0c0d0-7abc-8def-0123456789ab", "invalid group count: expected 5, found 4"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(parse_identifier(c.text), std::nullopt) << c.text;
    auto parsed = parse_identifier_reason(c.text);
    ASSERT_FALSE(parsed) << c.text;
    EXPECT_EQ(parsed.error(), c.reason) << c.text;
  }
}

TEST(Identifier, JsonFormAndFormatting) {
  auto id = *parse_identifier(kCanonical);
  EXPECT_EQ(fmt::format("{}", id), kCanonical);
  OrderedJson j;
  j["id"] = id;
  EXPECT_EQ(to_compact_text(j), "{\"id\":\"" + kCanonical + "\"}");
  EXPECT_EQ(from_json_text<Identifier>("\"" + kCanonical + "\"").value(), id);
  EXPECT_EQ(from_json_text<Identifier>("\"abc\"").error().text(),
            "UUID parsing failed: invalid length: expected length 32 for simple format, found 3 at line 1 column 5");
  EXPECT_EQ(from_json_value<Identifier>(Json(7)).error().text(), "invalid type: integer `7`, expected a formatted UUID string");
  // The same identifier twice leaves one entry, so hash and equality agree.
  std::unordered_set<Identifier> set{id, id};
  EXPECT_EQ(set.size(), 1u);
}

TEST(NewId, IsVersionSevenWithTheRfcVariant) {
  for (int i = 0; i < 64; ++i) {
    std::string text = uuid_string(new_id());
    ASSERT_EQ(text.size(), 36u);
    // Position 14 is the first digit of the third group and holds the version. Position 19 opens
    // the fourth group; its top two bits are fixed to 10, which leaves 8, 9, a or b.
    EXPECT_EQ(text[14], '7') << text;
    EXPECT_NE(std::string_view("89ab").find(text[19]), std::string_view::npos) << text;
  }
}

// A clock the test moves by hand.
struct FakeClock {
  // Atomic because the generator may call the clock from several threads. Its twelve hex digits
  // are the first twelve of each identifier made at this time.
  std::atomic<std::int64_t> now{0x0190A0B0C0D0};
  IdGenerator::Clock clock() {
    // The function keeps a pointer to this object, so the clock has to outlive the generator that
    // uses it; the tests declare it first.
    return [this] { return now.load(); };
  }
};

IdGenerator::Random fill_with(std::uint8_t byte) {
  return [byte](std::span<std::uint8_t> out) { std::ranges::fill(out, byte); };
}

TEST(NewId, LaysOutMillisecondCounterAndRandomBits) {
  FakeClock clock;
  IdGenerator zeros(clock.clock(), fill_with(0x00));
  EXPECT_EQ(uuid_string(zeros.next()), "0190a0b0-c0d0-7000-8000-000000000000");
  // Within the same millisecond the counter goes up by one. It sits above the last 32 bits, which
  // are random, so the 1 shows up eight digits from the end.
  EXPECT_EQ(uuid_string(zeros.next()), "0190a0b0-c0d0-7000-8000-000100000000");

  // A counter seeded at its largest start (41 bits set) carries over the variant bits.
  IdGenerator ones(clock.clock(), fill_with(0xFF));
  EXPECT_EQ(uuid_string(ones.next()), "0190a0b0-c0d0-77ff-bfff-ffffffffffff");
  // One step from 41 set bits moves the carry through the last group and the fourth group into the
  // third: 7ff becomes 800. The version digit and the variant bits in between must stay as they
  // are.
  EXPECT_EQ(uuid_string(ones.next()), "0190a0b0-c0d0-7800-8000-0000ffffffff");
}

TEST(NewId, StrictlyIncreasingWithinAMillisecondAndAfterTheClockStepsBack) {
  FakeClock clock;
  IdGenerator generator(clock.clock());
  std::vector<Identifier> ids;
  for (int i = 0; i < 1000; ++i) ids.push_back(generator.next());
  clock.now -= 5000;  // the clock steps back by five seconds
  for (int i = 0; i < 1000; ++i) ids.push_back(generator.next());
  clock.now += 10000;
  for (int i = 0; i < 10; ++i) ids.push_back(generator.next());
  // Order is checked on the values and on their texts, so sorting stored texts gives the order of
  // creation.
  for (std::size_t i = 1; i < ids.size(); ++i) {
    ASSERT_LT(ids[i - 1], ids[i]) << i;
    ASSERT_LT(uuid_string(ids[i - 1]), uuid_string(ids[i])) << i;
  }
  // While the clock lagged, the identifiers kept the last millisecond seen.
  EXPECT_EQ(uuid_string(ids[1500]).substr(0, 13), "0190a0b0-c0d0");
  // Five seconds back and ten forward is 5000 milliseconds past the start: c0d0 plus 1388 in hex
  // is d458. The generator follows the clock again once it is ahead.
  EXPECT_EQ(uuid_string(ids.back()).substr(0, 13), "0190a0b0-d458");
}

TEST(NewId, DistinctAndIncreasingPerThreadUnderContention) {
  constexpr int kThreads = 8;
  constexpr int kPerThread = 5000;
  FakeClock clock;  // frozen: every identifier competes for one millisecond
  IdGenerator generator(clock.clock());
  std::vector<std::vector<Identifier>> made(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    // t is captured by value, since the loop goes on changing it. Each thread appends to its own
    // list, and the outer vector has its full size before the first thread starts, so the lists
    // need no lock.
    threads.emplace_back([&, t] {
      for (int i = 0; i < kPerThread; ++i) made[static_cast<std::size_t>(t)].push_back(generator.next());
    });
  }
  for (auto& thread : threads) thread.join();
  std::set<Identifier> all;
  for (const auto& list : made) {
    // Sorted order still permits equal neighbours; the next line rules those out. Together they
    // mean strictly increasing.
    ASSERT_TRUE(std::ranges::is_sorted(list, std::less<>()));
    ASSERT_EQ(std::ranges::adjacent_find(list), list.end());
    all.insert(list.begin(), list.end());
  }
  // Lists that are free of repeats in themselves could still share a value. The set holds 40000
  // entries only if no two threads were given the same one.
  EXPECT_EQ(all.size(), static_cast<std::size_t>(kThreads * kPerThread));

  // The process-wide generator behaves the same on the real clock.
  std::vector<std::vector<Identifier>> real(kThreads);
  // The threads have been joined, so they may be destroyed; destroying one that was still joinable
  // would end the process.
  threads.clear();
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < kPerThread; ++i) real[static_cast<std::size_t>(t)].push_back(new_id());
    });
  }
  for (auto& thread : threads) thread.join();
  // Emptied first, as identifiers of the other generator would add to the count.
  all.clear();
  for (const auto& list : real) {
    for (std::size_t i = 1; i < list.size(); ++i) ASSERT_LT(list[i - 1], list[i]);
    all.insert(list.begin(), list.end());
  }
  EXPECT_EQ(all.size(), static_cast<std::size_t>(kThreads * kPerThread));
}

}  // namespace
}  // namespace korvanta
