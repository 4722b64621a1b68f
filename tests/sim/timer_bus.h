#pragma once
// The timer bus of direct mode: up to 64 timers, each answering the timer frames
// (FF FF command number p1 p2 p3 sum) addressed to its number with a 16-byte reply.
#include <array>
#include <cstdint>
#include <vector>

#include "sim/frame_reader.h"
#include "sim/sim_config.h"

namespace sim {

class Simulator;

struct TimerFrameRecord {
  Nanos at;
  std::array<uint8_t, 8> frame;
};

class TimerBus {
 public:
  explicit TimerBus(Simulator& sim);

  void Receive(uint8_t byte);

  // Good frames heard (also those for a timer that is not there).
  const std::vector<TimerFrameRecord>& Frames() const { return frames_; }
  int BadFrames() const { return bad_frames_; }

 private:
  void OnFrame(const std::vector<uint8_t>& frame);

  Simulator& sim_;
  FrameReader reader_;
  std::vector<TimerFrameRecord> frames_;
  int bad_frames_ = 0;
};

}  // namespace sim
