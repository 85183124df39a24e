// Signatures made by the minisign tool with a key made for the test.
#include <gtest/gtest.h>

#include "desktop/updater/minisign.hpp"
#include "desktop/updater/tests/update_server.hpp"

namespace korvanta::desktop::updater {
namespace {

namespace fs = std::filesystem;
using testing::read_file;
using testing::SigningKey;
using testing::TempFolder;
using testing::write_file;

class Minisign : public ::testing::Test {
 protected:
  void SetUp() override { write_file(package_, "the new program"); }
  // A key that does not parse makes value() throw, which fails the test at once.
  PublicKey public_key() const { return parse_public_key(key_.public_key()).value(); }

  // The folder is declared first because the key and the package path are built from it; it is
  // also destroyed last.
  TempFolder folder_;
  SigningKey key_{folder_.path() / "key"};
  fs::path package_ = folder_.path() / "package";
};

TEST_F(Minisign, APackageSignedForItsVersionPasses) {
  // The version token may stand alone, after a tab or before a space, so both characters have to
  // separate tokens.
  for (std::string_view comment : {"version:0.5.0", "timestamp:1767225600\tfile:korvanta\tversion:0.5.0",
                                   "version:0.5.0 signed by the publisher"}) {
    auto verified = verify_signature(package_, key_.sign(package_, comment), public_key(), "0.5.0");
    // The message is evaluated only when the expectation fails, so error() is not called on a
    // success.
    EXPECT_TRUE(verified.has_value()) << comment << ": " << verified.error().text;
  }
}

TEST_F(Minisign, EachCheckRefusesWithItsReason) {
  const std::string signature = key_.sign(package_, "version:0.5.0");
  SigningKey other(folder_.path() / "other");
  const auto other_key = parse_public_key(other.public_key()).value();

  // The trusted comment's text changed after signing.
  std::string edited_comment = signature;
  // Both texts are 13 characters long, and the file signature line stays as it was. Only the
  // global signature, which covers the trusted comment, no longer holds.
  edited_comment.replace(edited_comment.find("version:0.5.0"), 13, "version:0.6.0");

  struct Case {
    std::string_view name;
    std::string signature;
    PublicKey key;
    std::string version;
    std::string error;
  };
  const Case cases[] = {
      {"not a signature file", "hello", public_key(), "0.5.0", "the package signature is not a minisign signature"},
      {"lines missing", signature.substr(0, signature.find("trusted comment")), public_key(), "0.5.0",
       "the package signature is not a minisign signature"},
      {"legacy algorithm", key_.sign(package_, "version:0.5.0", true), public_key(), "0.5.0",
       "the package signature uses an unsupported algorithm"},
      {"another key", signature, other_key, "0.5.0",
       "the package is signed with another key (" + key_id_text(public_key().key_id) + ", expected " +
           key_id_text(other_key.key_id) + ")"},
      {"edited trusted comment", edited_comment, public_key(), "0.6.0",
       "the trusted comment of the package signature is not signed"},
      // A correctly signed older build offered as a newer one.
      {"signed for another version", signature, public_key(), "0.6.0",
       "the package signature was not made for version 0.6.0"},
      {"version only as part of a token", key_.sign(package_, "version:0.5.0.1 xversion:0.5.0"), public_key(),
       "0.5.0", "the package signature was not made for version 0.5.0"},
      {"no version at all", key_.sign(package_, "timestamp:1767225600"), public_key(), "0.5.0",
       "the package signature was not made for version 0.5.0"},
  };
  for (const auto& c : cases) {
    auto verified = verify_signature(package_, c.signature, c.key, c.version);
    // Stops the test here, since error() must not be read from a result that holds a value.
    ASSERT_FALSE(verified.has_value()) << c.name;
    EXPECT_EQ(verified.error().text, c.error) << c.name;
  }
}

TEST_F(Minisign, AChangedPackageFailsEvenWithItsSizeKept) {
  const std::string signature = key_.sign(package_, "version:0.5.0");
  // One letter changes and the length stays 15 bytes, so only the digest can tell the two files
  // apart.
  write_file(package_, "the New program");
  auto verified = verify_signature(package_, signature, public_key(), "0.5.0");
  ASSERT_FALSE(verified.has_value());
  EXPECT_EQ(verified.error().text, "the package does not match its signature");
}

TEST_F(Minisign, AMissingPackageIsAnError) {
  const std::string signature = key_.sign(package_, "version:0.5.0");
  // Removed only after signing, because the signature is made from the file.
  fs::remove(package_);
  auto verified = verify_signature(package_, signature, public_key(), "0.5.0");
  ASSERT_FALSE(verified.has_value());
  EXPECT_EQ(verified.error().text, "cannot read the package: No such file or directory");
}

TEST_F(Minisign, WindowsLineEndsAreRead) {
  std::string signature = key_.sign(package_, "version:0.5.0");
  std::string crlf;
  for (char c : signature) {
    // Turns each "\n" into "\r\n". The trusted comment was signed without the "\r", so this passes
    // only if the line end is stripped before the global signature is checked.
    if (c == '\n') crlf += '\r';
    crlf += c;
  }
  EXPECT_TRUE(verify_signature(package_, crlf, public_key(), "0.5.0").has_value());
}

}  // namespace
}  // namespace korvanta::desktop::updater
