// Runs under one operation id, one after the other. The operation frame makes a retried write
// answer what the first run recorded; a workflow whose effect lies outside the database (a
// message handed to the mail server) holds its id for the whole run, so that a second run under
// the id starts only after the first has recorded, and replays it.
#pragma once

#include <condition_variable>
#include <mutex>
#include <set>

#include "base/identifier.hpp"

namespace korvanta::core {

class OperationHolds {
 public:
  // The id held until the hold ends; moves, never copies.
  class Hold {
   public:
    Hold(Hold&& other) noexcept : holds_(other.holds_), id_(other.id_) { other.holds_ = nullptr; }
    Hold& operator=(Hold&&) = delete;
    ~Hold();

   private:
    friend class OperationHolds;
    Hold(OperationHolds& holds, const Identifier& id) : holds_(&holds), id_(id) {}
    OperationHolds* holds_;
    Identifier id_;
  };

  // Waits while another run holds the id, then holds it.
  [[nodiscard]] Hold hold(const Identifier& operation_id);

 private:
  std::mutex mutex_;
  std::condition_variable released_;
  std::set<Identifier> held_;
};

}  // namespace korvanta::core
