/*
 * Holds the one-call and the streaming SHA-256 to the same known digests in lowercase hex, and
 * checks that a zero byte does not end the input.
 */
#include "base/sha256.hpp"

#include <gtest/gtest.h>

#include <string>

namespace korvanta {
namespace {

TEST(Sha256Hex, MatchesPublishedVectorsInLowercase) {
  struct Case {
    std::string input;
    std::string_view digest;
  };
  const Case cases[] = {
      {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
      {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
      {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
       "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
      {std::string(1000000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(sha256_hex(c.input), c.digest) << c.input.substr(0, 20);
    // Fed in uneven pieces, the streaming digest is the same.
    Sha256 streamed;
    // The million bytes split into 244 full pieces and a last one of 1,308. The empty input never
    // reaches update, so its digest comes from a fresh object.
    for (std::size_t at = 0; at < c.input.size(); at += 4093) streamed.update(std::string_view(c.input).substr(at, 4093));
    EXPECT_EQ(streamed.hex_digest(), c.digest) << c.input.substr(0, 20);
  }
}

TEST(Sha256Hex, HashesEmbeddedNulBytes) {
  // The length is needed: without it the string would stop at the zero byte and equal "a".
  const std::string with_nul("a\0b", 3);
  EXPECT_NE(sha256_hex(with_nul), sha256_hex("a"));
  EXPECT_EQ(sha256_hex(with_nul).size(), 64u);
}

}  // namespace
}  // namespace korvanta
