#pragma once
// Cuts frames out of the byte stream a device hears: a frame begins with a byte that
// can start one (its length is then known), bytes that cannot start a frame are
// skipped, and a frame left incomplete for longer than the gap is dropped.
#include <cstdint>
#include <functional>
#include <vector>

#include "sim/sim_config.h"

namespace sim {

class FrameReader {
 public:
  // length_of(first byte): the frame's length, or 0 when the byte starts none.
  explicit FrameReader(std::function<int(uint8_t)> length_of) : length_of_(std::move(length_of)) {}

  // One byte heard at now; true when it completes a frame (then in Frame()).
  bool Feed(uint8_t byte, Nanos now, Nanos max_gap) {
    if (!partial_.empty() && now - last_ > max_gap) {
      partial_.clear();
      ++dropped_frames_;
    }
    last_ = now;
    if (partial_.empty()) {
      want_ = length_of_(byte);
      if (want_ <= 0) {
        ++skipped_bytes_;
        return false;
      }
    }
    partial_.push_back(byte);
    if (static_cast<int>(partial_.size()) < want_) return false;
    frame_.swap(partial_);
    partial_.clear();
    return true;
  }

  const std::vector<uint8_t>& Frame() const { return frame_; }
  bool InFrame() const { return !partial_.empty(); }
  void Reset() { partial_.clear(); }
  int SkippedBytes() const { return skipped_bytes_; }
  int DroppedFrames() const { return dropped_frames_; }

 private:
  std::function<int(uint8_t)> length_of_;
  std::vector<uint8_t> partial_;
  std::vector<uint8_t> frame_;
  int want_ = 0;
  Nanos last_ = 0;
  int skipped_bytes_ = 0;
  int dropped_frames_ = 0;
};

}  // namespace sim
