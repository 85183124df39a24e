/*
 * Counts request bytes against one limit at two levels: in each RequestHold and in an atomic total
 * shared by the process. take adds to both, release and the destructor subtract, and a move hands
 * the count over, so no byte is given back twice.
 */
#include "desktop/assets/request_bound.hpp"

#include <atomic>
#include <utility>

#include <fmt/format.h>

#include "base/json.hpp"

namespace korvanta::desktop::assets {

namespace {

// Holds are taken on the window's main loop or the HTTP server's thread and given back from
// whichever thread answered.
std::atomic<std::size_t> held_by_all{0};

}  // namespace

std::string refusal_text(RequestRefusal refusal) {
  switch (refusal) {
    case RequestRefusal::too_large: return fmt::format("request refused: larger than {} bytes", max_request_bytes);
    case RequestRefusal::too_many_at_once:
      return fmt::format("request refused: the requests read at once would hold more than {} bytes", max_request_bytes);
  }
  return {};
}

WebResponse refusal_response(RequestRefusal refusal) {
  return ipc_answer(400, "application/json", json_string_text(refusal_text(refusal)));
}

RequestHold::RequestHold(RequestHold&& other) noexcept : bytes_(std::exchange(other.bytes_, 0)) {}

RequestHold& RequestHold::operator=(RequestHold&& other) noexcept {
  if (this != &other) {
    // The old count must leave the total first: once overwritten, nothing could give it back.
    release();
    bytes_ = std::exchange(other.bytes_, 0);
  }
  return *this;
}

std::optional<RequestRefusal> RequestHold::take(std::size_t bytes) {
  // Compared with what is left because bytes_ + bytes could wrap around for a huge size.
  if (bytes > max_request_bytes - bytes_) return RequestRefusal::too_large;
  std::size_t all = held_by_all.load();
  do {
    // A failed exchange puts the current total into all, so the limit is checked again before each
    // try.
    if (bytes > max_request_bytes - all) return RequestRefusal::too_many_at_once;
  } while (!held_by_all.compare_exchange_weak(all, all + bytes));
  bytes_ += bytes;
  return std::nullopt;
}

void RequestHold::release() {
  if (bytes_ != 0) held_by_all.fetch_sub(std::exchange(bytes_, 0));
}

std::size_t bytes_held_by_requests() { return held_by_all.load(); }

}  // namespace korvanta::desktop::assets
