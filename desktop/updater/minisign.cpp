/*
 * Checks a downloaded package against a minisign signature and the configured public key. Text is
 * first parsed strictly into fixed-size arrays, where any deviation gives an empty result.
 * verify_signature then goes from the key id to the package's hash, to the trusted comment, and
 * last to the version named in that comment. Each step relies on the ones before it, so the order
 * must stay.
 */
#include "desktop/updater/minisign.hpp"

#include <sodium.h>

#include <cstdint>
#include <cstring>
#include <system_error>
#include <vector>

#include <fmt/format.h>

#include "base/error.hpp"
#include "base/file_blocks.hpp"

namespace korvanta::desktop::updater {

namespace {

// 2 + 8 + 32 = 42 bytes, which base64 turns into 42 / 3 * 4 = 56 characters without padding.
constexpr std::size_t public_key_line_length = 56;
// Far more than a key file with any sensible comment needs (minisign's own makes 152).
constexpr std::size_t max_key_file_base64 = 1024;
constexpr std::string_view untrusted_prefix = "untrusted comment:";
// Unlike the untrusted prefix, this one includes the blank, so the comment taken after it starts
// with its first real character. That matters because the signed bytes must match exactly.
constexpr std::string_view trusted_prefix = "trusted comment: ";

// `signature` covers the package's hash, `global_signature` covers `signature` followed by the
// trusted comment. The untrusted comment is not kept, as no signature covers it.
struct SignatureFile {
  std::array<unsigned char, 2> algorithm{};
  std::array<unsigned char, 8> key_id{};
  std::array<unsigned char, crypto_sign_BYTES> signature{};
  std::string trusted_comment;
  std::array<unsigned char, crypto_sign_BYTES> global_signature{};
};

bool sodium_ready() {
  // sodium_init answers 1 when the library was already initialised, so only a negative value is a
  // failure.
  static const bool ready = sodium_init() >= 0;
  return ready;
}

// Exactly `out.size()` bytes of standard base64 with padding, or nothing.
template <std::size_t N>
bool decode_base64(std::string_view text, std::array<unsigned char, N>& out) {
  if (!sodium_ready()) return false;
  std::size_t length = 0;
  const char* end = nullptr;
  // Text that decodes to more than N bytes fails here, as the output has no room for it.
  if (sodium_base642bin(out.data(), out.size(), text.data(), text.size(), nullptr, &length, &end,
                        sodium_base64_VARIANT_ORIGINAL) != 0) {
    return false;
  }
  // Given an end pointer, the decoder stops at the first foreign character without failing, so
  // leftover text has to be caught here, as does a result that is too short.
  return length == N && end == text.data() + text.size();
}

// The lines without their line ends, blank lines at the end left out.
std::vector<std::string_view> lines_of(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    if (line.ends_with('\r')) line.remove_suffix(1);
    lines.push_back(line);
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  while (!lines.empty() && lines.back().empty()) lines.pop_back();
  return lines;
}

// "Ed", the key id and the Ed25519 key, in 56 characters of base64.
std::optional<PublicKey> parse_key_line(std::string_view line) {
  if (line.size() != public_key_line_length) return std::nullopt;
  std::array<unsigned char, 2 + 8 + crypto_sign_PUBLICKEYBYTES> packed{};
  // "Ed" marks the key; a signature is checked for "ED" instead, so the two tests must not be
  // merged.
  if (!decode_base64(line, packed) || packed[0] != 'E' || packed[1] != 'd') return std::nullopt;
  PublicKey key;
  std::memcpy(key.key_id.data(), packed.data() + 2, 8);
  std::memcpy(key.key.data(), packed.data() + 10, crypto_sign_PUBLICKEYBYTES);
  return key;
}

std::optional<SignatureFile> parse_signature_file(std::string_view text) {
  const auto lines = lines_of(text);
  // Four lines: untrusted comment, signature, trusted comment, global signature.
  if (lines.size() != 4 || !lines[0].starts_with(untrusted_prefix) || !lines[2].starts_with(trusted_prefix)) {
    return std::nullopt;
  }
  // 2 + 8 + 64 = 74 bytes: algorithm, key id and signature, copied out below from offsets 0, 2 and
  // 10.
  std::array<unsigned char, 2 + 8 + crypto_sign_BYTES> packed{};
  SignatureFile file;
  if (!decode_base64(lines[1], packed) || !decode_base64(lines[3], file.global_signature)) return std::nullopt;
  std::memcpy(file.algorithm.data(), packed.data(), 2);
  std::memcpy(file.key_id.data(), packed.data() + 2, 8);
  std::memcpy(file.signature.data(), packed.data() + 10, crypto_sign_BYTES);
  file.trusted_comment = std::string(lines[2].substr(trusted_prefix.size()));
  return file;
}

// Hashes the file block by block, so a large package is never held in memory whole. The hash has
// no key and the full length of 64 bytes.
SystemResult<std::array<unsigned char, crypto_generichash_BYTES_MAX>> blake2b_512(const std::filesystem::path& path) {
  crypto_generichash_state state;
  crypto_generichash_init(&state, nullptr, 0, crypto_generichash_BYTES_MAX);
  if (auto failure = read_file_blocks(path, [&state](std::string_view block) {
        crypto_generichash_update(&state, reinterpret_cast<const unsigned char*>(block.data()), block.size());
      })) {
    return std::unexpected(SystemFailure{fmt::format("cannot read the package: {}", failure->error.message())});
  }
  std::array<unsigned char, crypto_generichash_BYTES_MAX> digest{};
  crypto_generichash_final(&state, digest.data(), digest.size());
  return digest;
}

// Compares whole words between blanks, not substrings: "version:0.5.0" is found in "timestamp:1
// version:0.5.0" but not in "version:0.5.01".
bool has_token(std::string_view text, std::string_view token) {
  constexpr std::string_view blanks = " \t";
  std::size_t start = text.find_first_not_of(blanks);
  while (start != std::string_view::npos) {
    const std::size_t end = text.find_first_of(blanks, start);
    if (text.substr(start, end == std::string_view::npos ? text.npos : end - start) == token) return true;
    start = end == std::string_view::npos ? end : text.find_first_not_of(blanks, end);
  }
  return false;
}

}  // namespace

std::optional<PublicKey> parse_public_key(std::string_view text) {
  // The length alone decides the form. A key file cannot be mistaken for a bare key, since 56
  // characters decode to 42 bytes at most, fewer than the key line in the file needs.
  if (text.size() == public_key_line_length) return parse_key_line(text);
  // The whole key file, base64 encoded: its comment line and its key line.
  if (!sodium_ready() || text.size() > max_key_file_base64) return std::nullopt;
  // Base64 shrinks when decoded, so 1024 characters give at most 768 bytes and the buffer always
  // suffices.
  std::array<char, max_key_file_base64> file{};
  std::size_t length = 0;
  const char* end = nullptr;
  if (sodium_base642bin(reinterpret_cast<unsigned char*>(file.data()), file.size(), text.data(), text.size(), nullptr,
                        &length, &end, sodium_base64_VARIANT_ORIGINAL) != 0 ||
      end != text.data() + text.size()) {
    return std::nullopt;
  }
  // The lines are views into the local buffer; parse_key_line copies the bytes it needs, so
  // nothing points there after the return.
  const auto lines = lines_of(std::string_view(file.data(), length));
  if (lines.size() != 2 || !lines[0].starts_with(untrusted_prefix)) return std::nullopt;
  return parse_key_line(lines[1]);
}

std::string key_id_text(const std::array<unsigned char, 8>& key_id) {
  std::uint64_t number = 0;
  // The id is stored with its lowest byte first, so it is read from the back. The bytes EF CD AB
  // 89 67 45 23 01 give "123456789ABCDEF", without the leading zero.
  for (auto it = key_id.rbegin(); it != key_id.rend(); ++it) number = (number << 8) | *it;
  return fmt::format("{:X}", number);
}

SystemResult<void> verify_signature(const std::filesystem::path& file, std::string_view signature_file,
                                    const PublicKey& key, std::string_view version) {
  // Checked before parsing, since decode_base64 would refuse too and the failure would then be
  // blamed on the signature's format.
  if (!sodium_ready()) return std::unexpected(SystemFailure{"the signature library cannot start"});
  auto signature = parse_signature_file(signature_file);
  if (!signature) return std::unexpected(SystemFailure{"the package signature is not a minisign signature"});
  // "ED" stands for a signature over the BLAKE2b hash of the file, the only form checked below.
  if (signature->algorithm[0] != 'E' || signature->algorithm[1] != 'D') {
    return std::unexpected(SystemFailure{"the package signature uses an unsupported algorithm"});
  }
  // The id only serves a clearer message for a wrong key; the proof is in the signature checks
  // that follow.
  if (signature->key_id != key.key_id) {
    return std::unexpected(SystemFailure{fmt::format("the package is signed with another key ({}, expected {})",
                                                     key_id_text(signature->key_id), key_id_text(key.key_id))});
  }
  const auto digest = TRY(blake2b_512(file));
  if (crypto_sign_verify_detached(signature->signature.data(), digest.data(), digest.size(), key.key.data()) != 0) {
    return std::unexpected(SystemFailure{"the package does not match its signature"});
  }
  // Rebuilds the bytes the global signature was made over, the 64 signature bytes and then the
  // comment, which ties the comment to this one package.
  std::vector<unsigned char> signed_comment(signature->signature.begin(), signature->signature.end());
  signed_comment.insert(signed_comment.end(), signature->trusted_comment.begin(), signature->trusted_comment.end());
  if (crypto_sign_verify_detached(signature->global_signature.data(), signed_comment.data(), signed_comment.size(),
                                  key.key.data()) != 0) {
    return std::unexpected(SystemFailure{"the trusted comment of the package signature is not signed"});
  }
  // The comment is read only now that its signature holds. A correctly signed package of another
  // version is refused here, even if it is offered under this one.
  if (!has_token(signature->trusted_comment, fmt::format("version:{}", version))) {
    return std::unexpected(SystemFailure{fmt::format("the package signature was not made for version {}", version)});
  }
  return {};
}

}  // namespace korvanta::desktop::updater
