// Secrets (the SMTP password) live in the operating system's credential store, never in the
// database or a file of ours. A secret is addressed by an account name under the application's
// service name; the implementations hold no data of their own beyond the in-memory one for tests.
#pragma once

#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "base/system_failure.hpp"
#include "base/expected.hpp"

namespace korvanta::desktop {

inline constexpr std::string_view smtp_password_account = "smtp-password";

class SecretStore {
 public:
  virtual ~SecretStore() = default;

  // A failure is the credential store's own text; callers turn it into their command errors.
  // A missing entry is not an error: get answers none and remove succeeds.
  virtual SystemResult<std::optional<std::string>> get(std::string_view account) = 0;
  // Creates or replaces the entry.
  virtual SystemResult<void> set(std::string_view account, std::string_view secret) = 0;
  virtual SystemResult<void> remove(std::string_view account) = 0;
};

// Keeps the secrets in memory for the life of the object: for tests and the test harness.
class MemorySecretStore final : public SecretStore {
 public:
  SystemResult<std::optional<std::string>> get(std::string_view account) override {
    std::lock_guard lock(mutex_);
    auto it = secrets_.find(account);
    if (it == secrets_.end()) return std::nullopt;
    return it->second;
  }
  SystemResult<void> set(std::string_view account, std::string_view secret) override {
    std::lock_guard lock(mutex_);
    secrets_.insert_or_assign(std::string(account), std::string(secret));
    return {};
  }
  SystemResult<void> remove(std::string_view account) override {
    std::lock_guard lock(mutex_);
    if (auto it = secrets_.find(account); it != secrets_.end()) secrets_.erase(it);
    return {};
  }

 private:
  std::mutex mutex_;
  std::map<std::string, std::string, std::less<>> secrets_;
};

}  // namespace korvanta::desktop
