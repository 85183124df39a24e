// SHA-256 over a byte string, written as 64 lowercase hex digits: the form in which the system
// stores content addresses, document hashes and migration checksums.
#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace korvanta {

std::string sha256_hex(std::string_view bytes);

// The same digest fed piece by piece, for content too large to hold in memory at once.
class Sha256 {
 public:
  Sha256();
  Sha256(const Sha256&) = delete;
  Sha256& operator=(const Sha256&) = delete;
  ~Sha256();

  void update(std::string_view bytes);
  // The digest of everything fed so far; the object is used up afterwards.
  std::string hex_digest();

 private:
  struct Context;
  std::unique_ptr<Context> context_;
};

}  // namespace korvanta
