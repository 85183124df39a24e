// The secret store over the desktop's Secret Service (gnome-keyring, KWallet ...) through
// libsecret. One entry per account, addressed by the attributes {service, account}, the service
// being the application identifier.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "desktop/secret_store.hpp"

namespace korvanta::desktop {

inline constexpr std::string_view secret_service_name = "app.korvanta.desktop";

class LibsecretStore final : public SecretStore {
 public:
  // `service` names every entry of this store; the program uses secret_service_name, tests a
  // name of their own so they never touch the user's entries.
  explicit LibsecretStore(std::string service = std::string(secret_service_name));

  Expected<std::optional<std::string>, std::string> get(std::string_view account) override;
  Expected<void, std::string> set(std::string_view account, std::string_view secret) override;
  Expected<void, std::string> remove(std::string_view account) override;

 private:
  std::string service_;
};

}  // namespace korvanta::desktop
