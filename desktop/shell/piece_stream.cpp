/*
 * Passes byte pieces from a producing thread to a GInputStream's reader. The PieceQueue holds them
 * under one mutex; the GObject type below is a thin wrapper that forwards read and close to it.
 * Producer and stream share the queue through a shared_ptr, so either may go first. The producer
 * pushes and then calls end(), while closing or finalizing the stream calls close().
 */
#include "desktop/shell/piece_stream.hpp"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <utility>

namespace korvanta::desktop::shell {

void PieceQueue::push(std::string bytes) {
  // An empty piece would make read() return 0, which a stream's reader takes for the end.
  if (bytes.empty()) return;
  {
    std::lock_guard lock(mutex_);
    // Checked under the same lock close() takes, so no piece is added after the queue was cleared.
    if (closed_) return;
    pieces_.push_back(std::move(bytes));
  }
  ready_.notify_one();
}

void PieceQueue::end() {
  {
    std::lock_guard lock(mutex_);
    ended_ = true;
  }
  ready_.notify_one();
}

void PieceQueue::close() {
  std::lock_guard lock(mutex_);
  closed_ = true;
  pieces_.clear();
}

gssize PieceQueue::read(void* buffer, gsize count, GCancellable* cancellable, GError** error) {
  std::unique_lock lock(mutex_);
  for (;;) {
    if (!pieces_.empty()) {
      const std::string& first = pieces_.front();
      // A piece larger than the buffer is handed out in parts: 10 bytes read with a count of 4
      // come as 4, 4 and 2, with offset_ at 4, then 8, then back to 0 as the piece is removed.
      const std::size_t size = std::min<std::size_t>(count, first.size() - offset_);
      std::memcpy(buffer, first.data() + offset_, size);
      offset_ += size;
      if (offset_ == first.size()) {
        pieces_.pop_front();
        offset_ = 0;
      }
      return static_cast<gssize>(size);
    }
    // Looked at only once the queue is empty, so pieces pushed before end() are still delivered.
    if (ended_) return 0;
    if (g_cancellable_set_error_if_cancelled(cancellable, error)) return -1;
    // A cancelled load is noticed within a short wait; no piece waits for it.
    ready_.wait_for(lock, std::chrono::milliseconds(50));
  }
}

}  // namespace korvanta::desktop::shell

// The GObject type, in the names GObject's macros make of it.
extern "C" {

struct KorvantaPieceStream {
  GInputStream parent_instance;
  // A pointer to the shared_ptr, because GObject allocates and frees this struct without running
  // C++ constructors or destructors.
  std::shared_ptr<korvanta::desktop::shell::PieceQueue>* queue;
};

struct KorvantaPieceStreamClass {
  GInputStreamClass parent_class;
};

G_DEFINE_TYPE(KorvantaPieceStream, korvanta_piece_stream, G_TYPE_INPUT_STREAM)

static gssize korvanta_piece_stream_read(GInputStream* stream, void* buffer, gsize count, GCancellable* cancellable,
                                         GError** error) {
  auto* self = reinterpret_cast<KorvantaPieceStream*>(stream);
  return (*self->queue)->read(buffer, count, cancellable, error);
}

static gboolean korvanta_piece_stream_close(GInputStream* stream, GCancellable*, GError**) {
  auto* self = reinterpret_cast<KorvantaPieceStream*>(stream);
  (*self->queue)->close();
  return TRUE;
}

static void korvanta_piece_stream_finalize(GObject* object) {
  auto* self = reinterpret_cast<KorvantaPieceStream*>(object);
  (*self->queue)->close();
  // Ends only the stream's share; a producer still holding the queue can go on pushing, and its
  // pieces are dropped.
  delete self->queue;
  G_OBJECT_CLASS(korvanta_piece_stream_parent_class)->finalize(object);
}

static void korvanta_piece_stream_class_init(KorvantaPieceStreamClass* klass) {
  G_OBJECT_CLASS(klass)->finalize = korvanta_piece_stream_finalize;
  G_INPUT_STREAM_CLASS(klass)->read_fn = korvanta_piece_stream_read;
  G_INPUT_STREAM_CLASS(klass)->close_fn = korvanta_piece_stream_close;
}

// Null only until piece_input_stream_new fills it in; the functions above dereference it
// unchecked, so streams must be made there.
static void korvanta_piece_stream_init(KorvantaPieceStream* self) { self->queue = nullptr; }

}  // extern "C"

namespace korvanta::desktop::shell {

GInputStream* piece_input_stream_new(std::shared_ptr<PieceQueue> queue) {
  auto* stream = static_cast<KorvantaPieceStream*>(g_object_new(korvanta_piece_stream_get_type(), nullptr));
  stream->queue = new std::shared_ptr<PieceQueue>(std::move(queue));
  return G_INPUT_STREAM(stream);
}

}  // namespace korvanta::desktop::shell
