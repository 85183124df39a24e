// The body of a scheme answer that grows while WebKit reads it: a long list's pieces, pushed from
// the command's worker thread, read by WebKit as they come (pieced_answer.hpp). WebKit reads a
// stream that cannot be polled on a thread of GIO's own, so a read may wait here for the next
// piece without holding up the window, and a push never waits for a read: the worker holds the
// store while it writes, and the window's own commands wait for the store on the main loop.
#pragma once

#include <gio/gio.h>

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>
#include <string>

namespace korvanta::desktop::shell {

class PieceQueue {
 public:
  void push(std::string bytes);
  // No more bytes follow: a read past the last one answers the end.
  void end();

  // Up to `count` bytes, waiting for them; 0 at the end; -1 with `error` once cancelled.
  gssize read(void* buffer, gsize count, GCancellable* cancellable, GError** error);
  // The reader is gone: what comes later is dropped.
  void close();

 private:
  std::mutex mutex_;
  std::condition_variable ready_;
  std::deque<std::string> pieces_;
  std::size_t offset_ = 0;  // into the first piece
  bool ended_ = false;
  bool closed_ = false;
};

// A new stream reading `queue` (the caller owns the reference).
GInputStream* piece_input_stream_new(std::shared_ptr<PieceQueue> queue);

}  // namespace korvanta::desktop::shell
