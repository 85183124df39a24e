#include "desktop/harness/loopback_listener.hpp"

#include <sys/resource.h>
#include <sys/socket.h>

#include <algorithm>

#include <fmt/format.h>

namespace korvanta::desktop::harness {
namespace {

// Descriptors left to the rest of the process (database, log, pipes, files the commands open),
// and to connections already shut down that the server has not closed yet.
constexpr std::size_t kReservedDescriptors = 64;
// A browser opens a handful of connections; this leaves ample room for tests that run several.
constexpr std::size_t kMostConnections = 512;
// Accepted per wake-up, so that a burst does not hold up the requests in progress.
constexpr int kAcceptsPerWake = 16;
constexpr unsigned kPauseAfterFailedAcceptMs = 100;

// A limit of 256 descriptors gives 192 connections, and 1024 gives the cap of 512. At 128 or below
// the reserve would take half or more, so a quarter is used instead: 128 gives 32, and a limit
// below 4 still gives 1.
std::size_t connection_capacity() {
  rlimit limit{};
  if (getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return kMostConnections;
  const auto descriptors = static_cast<std::size_t>(limit.rlim_cur);
  if (descriptors <= 2 * kReservedDescriptors) return std::max<std::size_t>(descriptors / 4, 1);
  return std::min(descriptors - kReservedDescriptors, kMostConnections);
}

// Takes over the error and frees it, so the caller must not use its pointer afterwards; null is
// accepted.
std::string error_text(GError* error) {
  std::string text = error != nullptr ? error->message : "unknown error";
  g_clear_error(&error);
  return text;
}

}  // namespace

SystemResult<std::unique_ptr<LoopbackListener>> LoopbackListener::open(std::uint16_t port, GMainContext* context,
                                                                       Accepted accepted) {
  GError* error = nullptr;
  GSocket* socket = g_socket_new(G_SOCKET_FAMILY_IPV4, G_SOCKET_TYPE_STREAM, G_SOCKET_PROTOCOL_TCP, &error);
  if (socket == nullptr) {
    return std::unexpected(SystemFailure{fmt::format("cannot create a socket: {}", error_text(error))});
  }
  GInetAddress* loopback = g_inet_address_new_loopback(G_SOCKET_FAMILY_IPV4);  // never all interfaces
  GSocketAddress* address = g_inet_socket_address_new(loopback, port);
  g_object_unref(loopback);
  // Without this, accept_waiting() would block the main context once the queue is empty instead of
  // getting WOULD_BLOCK.
  g_socket_set_blocking(socket, FALSE);
  g_socket_set_listen_backlog(socket, SOMAXCONN);
  const bool listening = g_socket_bind(socket, address, TRUE, &error) && g_socket_listen(socket, &error);
  g_object_unref(address);
  // Read back from the socket because port 0 lets the kernel choose; port() then reports the
  // number actually bound.
  GSocketAddress* bound = listening ? g_socket_get_local_address(socket, &error) : nullptr;
  if (bound == nullptr) {
    g_object_unref(socket);
    return std::unexpected(SystemFailure{fmt::format("cannot listen on 127.0.0.1:{}: {}", port, error_text(error))});
  }
  const std::uint16_t bound_port = g_inet_socket_address_get_port(G_INET_SOCKET_ADDRESS(bound));
  g_object_unref(bound);
  std::unique_ptr<LoopbackListener> listener(new LoopbackListener(socket, bound_port, context, std::move(accepted)));
  // Started once the object stands at its final address on the heap: the source's callback keeps a
  // raw pointer to it.
  listener->watch();
  return listener;
}

LoopbackListener::LoopbackListener(GSocket* socket, std::uint16_t port, GMainContext* context, Accepted accepted)
    : socket_(socket), port_(port), context_(context), accepted_(std::move(accepted)), capacity_(connection_capacity()) {}

LoopbackListener::~LoopbackListener() {
  // At most one of the two is set. Both callbacks hold a raw this, so the source must leave the
  // context before the members go.
  for (GSource* source : {watch_, resume_}) {
    if (source != nullptr) {
      g_source_destroy(source);
      g_source_unref(source);
    }
  }
  for (Connection& connection : open_) {
    g_object_unref(connection.stream);
    g_object_unref(connection.remote);
  }
  g_socket_close(socket_, nullptr);
  g_object_unref(socket_);
}

// Matches by pointer, not by address value. The entry's own reference keeps that object alive, so
// no later connection can have the same pointer while the entry stands. An unknown remote is
// ignored.
void LoopbackListener::let_in(GSocketAddress* remote) {
  auto it = std::find_if(open_.begin(), open_.end(), [remote](const Connection& c) { return c.remote == remote; });
  if (it != open_.end()) it->let_in = true;
}

void LoopbackListener::watch() {
  watch_ = g_socket_create_source(socket_, G_IO_IN, nullptr);
  g_source_set_callback(
      watch_,
      G_SOURCE_FUNC(+[](GSocket*, GIOCondition, gpointer self) -> gboolean {
        static_cast<LoopbackListener*>(self)->accept_waiting();
        return G_SOURCE_CONTINUE;
      }),
      this, nullptr);
  g_source_attach(watch_, context_);
}

// With 20 connections waiting, one wake takes 16; the socket stays readable, so the next wake
// takes the other 4.
void LoopbackListener::accept_waiting() {
  for (int i = 0; i < kAcceptsPerWake && watch_ != nullptr; ++i) {
    GError* error = nullptr;
    GSocket* socket = g_socket_accept(socket_, nullptr, &error);
    if (socket == nullptr) {
      if (!g_error_matches(error, G_IO_ERROR, G_IO_ERROR_WOULD_BLOCK)) pause_accepting();
      g_clear_error(&error);
      return;
    }
    adopt(socket);
  }
}

void LoopbackListener::adopt(GSocket* socket) {
  forget_closed();
  if (open_.size() >= capacity_) shut_oldest_waiting();
  g_socket_set_timeout(socket, idle_timeout_seconds);
  GSocketAddress* local = g_socket_get_local_address(socket, nullptr);
  GSocketAddress* remote = g_socket_get_remote_address(socket, nullptr);
  GSocketConnection* stream = g_socket_connection_factory_create_connection(socket);
  g_object_unref(socket);
  if (local == nullptr || remote == nullptr) {  // the peer is already gone
    g_io_stream_close(G_IO_STREAM(stream), nullptr, nullptr);
    g_object_unref(stream);
    if (local != nullptr) g_object_unref(local);
    if (remote != nullptr) g_object_unref(remote);
    return;
  }
  // Recorded before the callback runs, so that let_in() finds the entry even when called from
  // inside it. The references to stream and remote pass to open_; local is only lent for the call.
  open_.push_back({stream, remote});
  accepted_(stream, local, remote);
  g_object_unref(local);
}

void LoopbackListener::forget_closed() {
  std::erase_if(open_, [](Connection& connection) {
    if (!g_io_stream_is_closed(G_IO_STREAM(connection.stream))) return false;
    g_object_unref(connection.stream);
    g_object_unref(connection.remote);
    return true;
  });
}

void LoopbackListener::shut_oldest_waiting() {
  auto it = std::find_if(open_.begin(), open_.end(), [](const Connection& c) { return !c.let_in; });
  if (it == open_.end()) return;
  // Shut down rather than closed: the server still watches the descriptor, and reads the end of
  // the stream from it; closing it here could hand its number to the next connection under that
  // watch.
  g_socket_shutdown(g_socket_connection_get_socket(it->stream), TRUE, TRUE, nullptr);
  g_object_unref(it->stream);
  g_object_unref(it->remote);
  open_.erase(it);
}

// Called from within watch_'s own dispatch, where GLib still holds a reference to the source; once
// destroyed it does not fire again, although its callback returns G_SOURCE_CONTINUE.
void LoopbackListener::pause_accepting() {
  // The waiting connection stays readable on the socket: watching on would spin.
  g_source_destroy(watch_);
  g_source_unref(watch_);
  watch_ = nullptr;
  forget_closed();
  shut_oldest_waiting();
  resume_ = g_timeout_source_new(kPauseAfterFailedAcceptMs);
  g_source_set_callback(
      resume_,
      +[](gpointer data) -> gboolean {
        auto* self = static_cast<LoopbackListener*>(data);
        g_source_unref(self->resume_);
        self->resume_ = nullptr;
        self->watch();
        return G_SOURCE_REMOVE;
      },
      this, nullptr);
  g_source_attach(resume_, context_);
}

}  // namespace korvanta::desktop::harness
