// What the update tests need of the outside world, made fresh for each test in its own folder:
// a local https server (https_server.py) with a throwaway certificate, and a throwaway minisign
// key that signs packages with the minisign tool. No key or certificate is kept in the tree.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "base/tests/temp_folder.hpp"

namespace korvanta::desktop::updater::testing {

using korvanta::testing::TempFolder;

// Runs a program found on PATH with its output discarded; its exit status (-1: it did not exit).
int run_tool(const std::vector<std::string>& argv);

class TestHttpsServer {
 public:
  // Makes a certificate for 127.0.0.1 in `folder` and serves `folder`/root.
  explicit TestHttpsServer(const std::filesystem::path& folder);
  TestHttpsServer(const TestHttpsServer&) = delete;
  TestHttpsServer& operator=(const TestHttpsServer&) = delete;
  ~TestHttpsServer();

  std::string url(std::string_view path) const;
  // The certificate, to be trusted as the certificate authority.
  const std::filesystem::path& ca_file() const { return ca_file_; }
  // A certificate authority that did not sign the server's certificate.
  std::filesystem::path other_ca_file() const;

  // The file answered at `path` (a relative path, without the leading slash).
  void put(std::string_view path, std::string_view body) const;
  void answer_status(std::string_view path, int status) const;
  void redirect(std::string_view path, std::string_view location) const;
  // Sends `path` without a Content-Length.
  void send_chunked(std::string_view path) const;
  // Sends `path` over and over without a Content-Length, as an answer that never ends (bounded by
  // the server, far above what a test lets a download take).
  void send_endless(std::string_view path) const;
  // Every request's path with its query, in order.
  std::vector<std::string> requests() const;

 private:
  std::filesystem::path folder_;
  std::filesystem::path root_;
  std::filesystem::path ca_file_;
  pid_t pid_ = -1;
  int port_ = 0;
};

class SigningKey {
 public:
  explicit SigningKey(const std::filesystem::path& folder);

  // The 56-character public-key line.
  const std::string& public_key() const { return public_key_; }
  // The base64 text of the whole public key file, as a publisher gives the key to the build.
  const std::string& public_key_file() const { return public_key_file_; }
  // The text of the signature file of `file`. `legacy` signs the file itself instead of its
  // BLAKE2b-512 digest.
  std::string sign(const std::filesystem::path& file, std::string_view trusted_comment, bool legacy = false) const;

 private:
  std::filesystem::path folder_;
  std::string public_key_;
  std::string public_key_file_;
};

std::string read_file(const std::filesystem::path& path);
void write_file(const std::filesystem::path& path, std::string_view bytes);

}  // namespace korvanta::desktop::updater::testing
