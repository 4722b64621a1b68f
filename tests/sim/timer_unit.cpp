/*
 * Lays a session out as phases placed end to end from one start time, then answers each query by
 * walking that list with the time the caller passes in. Nothing ticks: only Start, Cancel and
 * PressButton change the list. An empty list, or a time past its end, means ready.
 */
#include "sim/timer_unit.h"

namespace sim {

TimerUnit::TimerUnit(int number, const TimerSpec& timer_spec) : spec(timer_spec), number_(number) {
  for (int p = 0; p < 256; ++p) params[p] = static_cast<uint16_t>(number * 1000 + p);
}

void TimerUnit::Start(Nanos now, uint8_t minutes, uint8_t start_mode, uint8_t delay,
                      uint8_t options, const SessionTiming& timing) {
  if (minutes == 0) {
    Cancel();
    return;
  }
  phases_.clear();
  start_ = now;
  start_mode_ = start_mode;
  options_ = options;
  minutes_ = minutes;
  ++sessions_;
  // Only the delay and the on phase scale with this minute; the pause, fan and dirty phases are
  // given in seconds.
  const Nanos minute = Nanos{timing.minute_ms} * kNsPerMs;
  if (delay > 0) phases_.push_back({kStDelay, delay * minute});
  if (start_mode == 2) {
    phases_.push_back({kStPause, timing.button_wait_seconds < 0
                                     ? Nanos{-1}
                                     : timing.button_wait_seconds * kNsPerSecond});
  }
  phases_.push_back({kStOn, minutes * minute});
  if (timing.fan_seconds > 0) phases_.push_back({kStFan, timing.fan_seconds * kNsPerSecond});
  if (timing.dirty_seconds > 0) {
    phases_.push_back({kStDirty, timing.dirty_seconds * kNsPerSecond});
  }
}

void TimerUnit::Cancel() { phases_.clear(); }

void TimerUnit::PressButton(Nanos now) {
  Nanos t = start_;
  for (auto& phase : phases_) {
    if (phase.status == kStPause && now >= t && (phase.duration < 0 || now < t + phase.duration)) {
      // The open wait takes the length it really had, which gives the phases behind it fixed
      // times: pressed 5 s into the pause, it lasts 5 s and the next phase begins now.
      phase.duration = now - t;
      return;
    }
    if (phase.duration < 0) return;
    t += phase.duration;
  }
}

const TimerUnit::Phase* TimerUnit::Current(Nanos now, Nanos* began) const {
  Nanos t = start_;
  for (const auto& phase : phases_) {
    if (phase.duration < 0 || now < t + phase.duration) {
      *began = t;
      return &phase;
    }
    t += phase.duration;
  }
  return nullptr;
}

uint8_t TimerUnit::Status(Nanos now) const {
  Nanos began = 0;
  const Phase* phase = Current(now, &began);
  return phase ? phase->status : kStReady;
}

int TimerUnit::RemainingSeconds(Nanos now) const {
  Nanos began = 0;
  const Phase* phase = Current(now, &began);
  if (!phase) return 0;
  if (phase->duration < 0) return 0;
  const Nanos left = began + phase->duration - now;
  // Rounds up, so 500 ms left reads as 1 second and not 0.
  return static_cast<int>((left + kNsPerSecond - 1) / kNsPerSecond);
}

bool TimerUnit::LampsOn(Nanos now) const { return Status(now) == kStOn && start_mode_ != 0; }

}  // namespace sim
