/*
 * Asks the release endpoint and turns its answer into an offer, no offer or a failure. The running
 * version is parsed first, then the status decides whether there is a body to read as JSON. The
 * offered version is compared before the package address is looked at, and only a newer release
 * reaches the caller, its strings moved into the offer.
 */
#include "desktop/updater/release.hpp"

#include <fmt/format.h>

#include "base/error.hpp"
#include "base/json.hpp"
#include "base/timestamp.hpp"
#include "base/timestamp_json.hpp"
#include "desktop/updater/version.hpp"

namespace korvanta::desktop::updater {

namespace {

struct Release {
  std::string version;
  std::optional<Timestamp> pub_date;
  std::optional<std::string> notes;
  std::string url;
  std::string signature;
};

// Each member is read straight into its field; the optional ones may be missing or null, while the
// others are required.
JsonResult<Release> read_release(JsonReader& in) {
  Release release;
  auto read = in.read_record({.name = "Release", .array_form = false},
                             {json_field("version", release.version), json_field("pub_date", release.pub_date),
                              json_field("notes", release.notes), json_field("url", release.url),
                              json_field("signature", release.signature)});
  if (!read) return std::unexpected(std::move(read).error());
  return release;
}

template <class... Args>
std::unexpected<SystemFailure> refused(fmt::format_string<Args...> text, Args&&... args) {
  return std::unexpected(SystemFailure{fmt::format(text, std::forward<Args>(args)...)});
}

// Rounds down, also before 1970, where plain division would round towards zero: -1500 ms gives
// -(2499 / 1000) = -2, and -1 ms gives -1 instead of 0.
std::int64_t whole_seconds(Timestamp at) {
  return at.millis >= 0 ? at.millis / 1000 : -((-at.millis + 999) / 1000);
}

}  // namespace

SystemResult<std::optional<UpdateOffer>> check_release(const HttpsClient& client, const UpdateConfig& config,
                                                       const Platform& platform) {
  const auto current = Version::parse(platform.current_version);
  if (!current) return refused("invalid running version {}", platform.current_version);
  const HttpsResponse response = TRY(client.get(release_address(config.endpoint, platform)));
  if (response.status == 204) return std::nullopt;
  if (response.status != 200) return refused("the update service answered HTTP status {}", response.status);
  auto release = from_json_text<Release>(response.body, read_release);
  if (!release) return refused("invalid answer of the update service: {}", release.error().text());
  const auto offered = Version::parse(release->version);
  if (!offered) return refused("invalid version {} in the answer of the update service", release->version);
  // Must stay ahead of the address check: a release that is not newer counts as no update, even if
  // its address would be refused.
  if (*offered <= *current) return std::nullopt;
  if (!release->url.starts_with("https://")) {
    return refused("the update package is not offered over https: {}", release->url);
  }
  std::optional<std::int64_t> date;
  // Without a pub_date the offer has no date, which is not an error.
  if (release->pub_date) date = whole_seconds(*release->pub_date);
  return UpdateOffer{std::move(release->version), date, std::move(release->notes), std::move(release->url),
                     std::move(release->signature)};
}

}  // namespace korvanta::desktop::updater
