/*
 * Performs the updater's requests with libcurl, one fresh handle per request. start builds a
 * handle with the shared limits and certificate checks; get and download add their own write
 * callback and run it to the end, blocking the calling thread. get collects the whole body in
 * memory and leaves the status to its caller, while download hands the bytes on as they come and
 * accepts only a 2xx status.
 */
#include "desktop/updater/https_client.hpp"

#include <curl/curl.h>

#include <memory>
#include <mutex>

#include <fmt/format.h>

#include "base/error.hpp"

namespace korvanta::desktop::updater {

namespace {

// A stalled server is given up after this long without a byte; a slow download is never cut off.
constexpr long connect_timeout_seconds = 30;
// Together with a low speed limit of 1 byte per second, this ends a transfer that averages less
// than that for 60 seconds.
constexpr long low_speed_seconds = 60;

struct EasyDeleter {
  void operator()(CURL* curl) const { curl_easy_cleanup(curl); }
};
using Easy = std::unique_ptr<CURL, EasyDeleter>;

// libcurl keeps the address of `error` while the handle lives. The struct is therefore held on the
// heap, where moving its owner does not move the buffer, and `curl` comes last so that it is
// cleaned up before the buffer goes.
struct Transfer {
  char error[CURL_ERROR_SIZE] = {};
  Easy curl;
};

SystemResult<void> global_init() {
  // The static makes the initialisation run once, even with several threads calling; a failure is
  // remembered and answered to every later request.
  static const CURLcode code = curl_global_init(CURL_GLOBAL_DEFAULT);
  if (code != CURLE_OK) {
    return std::unexpected(SystemFailure{fmt::format("cannot start the network library: {}", curl_easy_strerror(code))});
  }
  return {};
}

// `doing` names the request: "cannot reach the update service", "cannot download the update".
SystemFailure transfer_failure(std::string_view doing, CURLcode code, const char* error) {
  // libcurl does not fill the buffer for every error, so an empty one falls back to the general
  // text for the code.
  return {fmt::format("{}: {}", doing, *error != '\0' ? error : curl_easy_strerror(code))};
}

// The options every request shares. Each setopt answers an error only for an option this libcurl
// does not know, so one check of the result covers them.
SystemResult<std::unique_ptr<Transfer>> start(const std::string& url,
                                              const std::optional<std::filesystem::path>& ca_file) {
  TRY(global_init());
  auto transfer = std::make_unique<Transfer>();
  transfer->curl.reset(curl_easy_init());
  CURL* curl = transfer->curl.get();
  if (curl == nullptr) return std::unexpected(SystemFailure{"cannot start the network library"});
  CURLcode code = CURLE_OK;
  // Keeps the first error: once one option fails, the later ones are skipped. setopt is variadic
  // and does not convert its argument, so numbers must be passed as long, hence 1L and not 1.
  auto set = [&](CURLoption option, auto value) {
    if (code == CURLE_OK) code = curl_easy_setopt(curl, option, value);
  };
  set(CURLOPT_ERRORBUFFER, transfer->error);
  set(CURLOPT_URL, url.c_str());
  set(CURLOPT_PROTOCOLS_STR, "https");
  set(CURLOPT_REDIR_PROTOCOLS_STR, "https");
  set(CURLOPT_FOLLOWLOCATION, 1L);
  set(CURLOPT_MAXREDIRS, 10L);
  set(CURLOPT_SSL_VERIFYPEER, 1L);
  set(CURLOPT_SSL_VERIFYHOST, 2L);
  set(CURLOPT_NOSIGNAL, 1L);
  set(CURLOPT_CONNECTTIMEOUT, connect_timeout_seconds);
  set(CURLOPT_LOW_SPEED_LIMIT, 1L);
  set(CURLOPT_LOW_SPEED_TIME, low_speed_seconds);
  // Without a file, libcurl's default certificate store stays in use. The path is copied by
  // libcurl, as the url is.
  if (ca_file) set(CURLOPT_CAINFO, ca_file->c_str());
  if (code != CURLE_OK) {
    return std::unexpected(SystemFailure{fmt::format("cannot set up the request: {}", curl_easy_strerror(code))});
  }
  return transfer;
}

// libcurl takes any answer other than the size it passed as a failed write and aborts the
// transfer.
size_t append_body(char* data, size_t size, size_t count, void* target) {
  static_cast<std::string*>(target)->append(data, size * count);
  return size * count;
}

// What hand_on needs for one download. It lives on the stack of download(), which outlasts the
// transfer.
struct Download {
  CURL* curl;
  const HttpsClient::Chunk* chunk;
  std::optional<SystemFailure> error;
};

size_t hand_on(char* data, size_t size, size_t count, void* target) {
  auto* download = static_cast<Download*>(target);
  curl_off_t length = -1;
  std::optional<std::uint64_t> total;
  // libcurl reports -1 when the size is not known; the total then stays none instead of turning
  // into a huge unsigned number.
  if (curl_easy_getinfo(download->curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length) == CURLE_OK && length >= 0) {
    total = static_cast<std::uint64_t>(length);
  }
  if (auto taken = (*download->chunk)(std::span<const char>(data, size * count), total); !taken) {
    // libcurl would report only a failed write, so the real reason is kept here for download() to
    // answer.
    download->error = std::move(taken).error();
    return 0;  // stops the transfer
  }
  return size * count;
}

}  // namespace

SystemResult<HttpsResponse> HttpsClient::get(const std::string& url) const {
  const auto transfer = TRY(start(url, ca_file_));
  CURL* curl = transfer->curl.get();
  HttpsResponse response;
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &append_body);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &response.body);
  if (CURLcode code = curl_easy_perform(curl); code != CURLE_OK) {
    return std::unexpected(transfer_failure("cannot reach the update service", code, transfer->error));
  }
  // A status such as 503 is not an error here: it comes back with its body for the caller to
  // judge.
  curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &response.status);
  return response;
}

SystemResult<void> HttpsClient::download(const std::string& url, const Chunk& chunk) const {
  const auto transfer = TRY(start(url, ca_file_));
  CURL* curl = transfer->curl.get();
  Download download{curl, &chunk, std::nullopt};
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &hand_on);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &download);
  // An error status ends the transfer before any of its body is taken as the package.
  curl_easy_setopt(curl, CURLOPT_FAILONERROR, 1L);
  if (CURLcode code = curl_easy_perform(curl); code != CURLE_OK) {
    // An error from `chunk` goes first, since the libcurl code is then only its consequence.
    if (download.error) return std::unexpected(std::move(*download.error));
    return std::unexpected(transfer_failure("cannot download the update", code, transfer->error));
  }
  // CURLOPT_FAILONERROR covers 400 and above; this also refuses other statuses outside 2xx, such
  // as a 304. The bytes handed to `chunk` count only once this function answers success.
  long status = 0;
  curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
  if (status < 200 || status > 299) {
    return std::unexpected(SystemFailure{fmt::format("cannot download the update: HTTP status {}", status)});
  }
  return {};
}

}  // namespace korvanta::desktop::updater
