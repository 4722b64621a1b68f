#pragma once
// One bed timer: its identity, its parameters and its session, which runs through
// delay, (pause,) on, fan and dirty in simulated time.
#include <array>
#include <cstdint>
#include <vector>

#include "sim/sim_config.h"

namespace sim {

class TimerUnit {
 public:
  TimerUnit() = default;
  TimerUnit(int number, const TimerSpec& spec);

  int Number() const { return number_; }
  TimerSpec spec;
  // Parameters by number (0..255): default number * 1000 + parameter.
  std::array<uint16_t, 256> params{};

  // A session of minutes after delay minutes; start mode 2 (wait for the button)
  // pauses after the delay. Minutes 0 cancels: the room is ready at once.
  void Start(Nanos now, uint8_t minutes, uint8_t start_mode, uint8_t delay, uint8_t options,
             const SessionTiming& timing);
  void Cancel();
  // The room's start button: ends a Pause.
  void PressButton(Nanos now);

  uint8_t Status(Nanos now) const;
  // Seconds left in the current phase (rounded up), 0 when ready.
  int RemainingSeconds(Nanos now) const;
  // Lamps lit: the session is on and the start mode was not 0 (lamps off).
  bool LampsOn(Nanos now) const;
  uint8_t StartMode() const { return start_mode_; }
  uint8_t Options() const { return options_; }
  uint8_t SessionMinutes() const { return minutes_; }
  int Sessions() const { return sessions_; }

 private:
  struct Phase {
    uint8_t status;
    Nanos duration;  // -1: held until PressButton
  };
  // The current phase and when it began; nullptr when ready.
  const Phase* Current(Nanos now, Nanos* began) const;

  int number_ = 0;
  std::vector<Phase> phases_;
  Nanos start_ = 0;
  uint8_t start_mode_ = 0;
  uint8_t options_ = 0;
  uint8_t minutes_ = 0;
  int sessions_ = 0;
};

}  // namespace sim
