// Checking an update package against its minisign signature with the publisher's public key.
//
// A public key file has two lines:
//
//   untrusted comment: <text, minisign writes "minisign public key <key id>">
//   base64("Ed" || 8-byte key id || 32-byte Ed25519 key), 56 characters
//
// The publisher gives the key as the base64 text of that whole file (152 characters for the file
// minisign writes), or as its key line alone. A signature file has four lines:
//
//   untrusted comment: <text, not covered by any signature>
//   base64("ED" || key id || Ed25519 signature of the file's BLAKE2b-512 digest)
//   trusted comment: <text>
//   base64(Ed25519 signature of the 64 signature bytes above followed by the trusted comment)
//
// A package passes only when every one of these holds:
//   1. the algorithm is "ED" (the prehashed form; the legacy "Ed" form is refused);
//   2. the key id is the public key's;
//   3. the file signature verifies over the BLAKE2b-512 digest of the file's bytes;
//   4. the global signature verifies over the file signature and the trusted comment;
//   5. the trusted comment holds the token "version:<the offered version>", so that a correctly
//      signed older package cannot be offered as a newer one.
#pragma once

#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "base/system_failure.hpp"

namespace korvanta::desktop::updater {

struct PublicKey {
  std::array<unsigned char, 8> key_id{};
  std::array<unsigned char, 32> key{};
};

// The key from the base64 text of a public key file or from its key line; none when the text is
// neither, or the key is not exactly a minisign Ed25519 public key.
std::optional<PublicKey> parse_public_key(std::string_view text);

// The key id as minisign prints it: the little-endian number in uppercase hexadecimal, without
// leading zeros, so that it matches the comment line of the user's own minisign.pub.
std::string key_id_text(const std::array<unsigned char, 8>& key_id);

// Checks the file against the text of its signature file. The error says which check failed.
SystemResult<void> verify_signature(const std::filesystem::path& file, std::string_view signature_file,
                                    const PublicKey& key, std::string_view version);

}  // namespace korvanta::desktop::updater
