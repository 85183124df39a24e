// The update check: one GET of the release endpoint. 204 means nothing is offered; 200 brings the
// release as JSON: {"version", "pub_date" (RFC 3339, optional), "notes" (optional), "url" (https),
// "signature" (the text of the package's minisign signature file)}. An offer that is not newer
// than the running version is no update.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "base/system_failure.hpp"
#include "desktop/updater/https_client.hpp"
#include "desktop/updater/update_config.hpp"

namespace korvanta::desktop::updater {

struct UpdateOffer {
  std::string version;
  // Whole seconds since 1970-01-01T00:00:00Z, the offset of pub_date applied.
  std::optional<std::int64_t> date;
  std::optional<std::string> notes;
  std::string url;
  std::string signature;
};

// Every failure (transfer, any other status, an answer that is not a release) is the service's
// failure, in words the update command shows.
SystemResult<std::optional<UpdateOffer>> check_release(const HttpsClient& client, const UpdateConfig& config,
                                                       const Platform& platform);

}  // namespace korvanta::desktop::updater
