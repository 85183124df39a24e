// The HTTP mode's listening socket on 127.0.0.1 and the connections it accepts. The socket is our
// own rather than libsoup's listener, which stops listening for good after one failed accept;
// each accepted connection is handed to the server with `soup_server_accept_iostream`.
//
// A local client may be hostile, so what it can hold is bounded:
//   1. Every accepted socket carries an idle timeout: a read or write that waits longer fails and
//      the server closes the connection. A request waiting for its command does not wait on the
//      socket, so a long command is not cut off.
//   2. At most `capacity()` connections are open, well below the descriptor limit. One more shuts
//      the oldest connection down whose request has not been let in (refused ones included), so a
//      flood of idle or refused sockets cannot keep a legitimate request out.
//   3. An accept that fails all the same (descriptors exhausted elsewhere) pauses accepting for a
//      moment instead of retrying at once; the listener keeps listening.
// Everything runs on the main context given to open(); no call may come from another thread.
#pragma once

#include <gio/gio.h>

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>

#include "base/system_failure.hpp"

namespace korvanta::desktop::harness {

class LoopbackListener {
 public:
  // Receives each accepted connection with its two addresses; it takes its own references.
  using Accepted = std::function<void(GSocketConnection* connection, GSocketAddress* local, GSocketAddress* remote)>;

  static constexpr unsigned idle_timeout_seconds = 30;

  // Binds 127.0.0.1:port (0 picks a free port) and starts accepting on `context`.
  static SystemResult<std::unique_ptr<LoopbackListener>> open(std::uint16_t port, GMainContext* context,
                                                              Accepted accepted);
  LoopbackListener(const LoopbackListener&) = delete;
  LoopbackListener& operator=(const LoopbackListener&) = delete;
  ~LoopbackListener();

  std::uint16_t port() const { return port_; }
  std::size_t capacity() const { return capacity_; }

  // The connection whose peer is `remote` (the very address object handed to `accepted`) carries
  // a request that was let in: it is no longer shut down to make room.
  void let_in(GSocketAddress* remote);

 private:
  struct Connection {
    GSocketConnection* stream;
    GSocketAddress* remote;
    bool let_in = false;
  };

  LoopbackListener(GSocket* socket, std::uint16_t port, GMainContext* context, Accepted accepted);
  void watch();
  void accept_waiting();
  void adopt(GSocket* socket);
  void forget_closed();
  void shut_oldest_waiting();
  void pause_accepting();

  GSocket* socket_;
  std::uint16_t port_;
  GMainContext* context_;
  Accepted accepted_;
  std::size_t capacity_;
  GSource* watch_ = nullptr;
  GSource* resume_ = nullptr;
  std::deque<Connection> open_;  // in the order accepted
};

}  // namespace korvanta::desktop::harness
