// The text of a long list's answer, a JSON array written item by item as its rows are read. A
// workshop's list of ten years runs to megabytes; a page that is handed the first of it while the
// rest is still being read draws its first screen in the time of a short list. So the text can be
// handed on in pieces as it grows, each ending after a whole item; the pieces joined are the
// answer, byte for byte. Without a taker the text is the whole answer, as before.
#pragma once

#include <atomic>
#include <cstddef>
#include <string>
#include <utility>

namespace korvanta {

// Takes an answer's text in pieces, in order, on the thread that writes it. The last piece comes
// as the answer itself; a failure after the first piece ends the text where it stands.
class AnswerPieces {
 public:
  virtual ~AnswerPieces() = default;
  virtual void take(std::string&& piece) = 0;
};

// The size of the last answer of one kind. A list of ten years runs to megabytes: its text starts
// at the last one's size (an eighth more), so that it is not copied a dozen times as it grows, each
// time into fresh pages. Untouched room costs no memory but address space.
class LastListSize {
 public:
  std::size_t room() const {
    const std::size_t last = last_.load(std::memory_order_relaxed);
    return last + last / 8;
  }
  void keep(std::size_t size) { last_.store(size, std::memory_order_relaxed); }

 private:
  std::atomic<std::size_t> last_{0};
};

class ListText {
 public:
  // The first piece holds about a screen of rows; the later ones are larger, so that the rest goes
  // in few steps.
  static constexpr std::size_t first_piece_bytes = 64 * 1024;
  static constexpr std::size_t piece_bytes = 1024 * 1024;

  // `reserve`: what the whole text is likely to take (the last answer of its kind); `pieces` may
  // be null.
  explicit ListText(AnswerPieces* pieces = nullptr, std::size_t reserve = 0) : pieces_(pieces) {
    out_.reserve((pieces_ != nullptr ? first_piece_bytes + first_piece_bytes / 4 : reserve) + 2);
    out_.push_back('[');
  }
  // Starts at the size of the last answer of its kind, and keeps this one's size when finished.
  ListText(AnswerPieces* pieces, LastListSize& sizes) : ListText(pieces, sizes.room()) { sizes_ = &sizes; }

  // The text to write the next item to, after the comma before every item but the first.
  std::string& next_item() {
    if (first_) {
      first_ = false;
      return out_;
    }
    if (pieces_ != nullptr && out_.size() >= next_piece_) hand_on();
    out_.push_back(',');
    return out_;
  }

  // Closes the array: the text not handed on yet (the whole answer when nothing was).
  std::string finish() && {
    out_.push_back(']');
    if (sizes_ != nullptr) sizes_->keep(size());
    return std::move(out_);
  }

  // The size of the whole text so far, what was handed on included.
  std::size_t size() const { return handed_on_ + out_.size(); }

 private:
  void hand_on() {
    handed_on_ += out_.size();
    std::string piece = std::exchange(out_, std::string());
    out_.reserve(piece_bytes + piece_bytes / 4);
    next_piece_ = piece_bytes;
    pieces_->take(std::move(piece));
  }

  std::string out_;
  AnswerPieces* pieces_;
  LastListSize* sizes_ = nullptr;
  std::size_t next_piece_ = first_piece_bytes;
  std::size_t handed_on_ = 0;
  bool first_ = true;
};

}  // namespace korvanta
