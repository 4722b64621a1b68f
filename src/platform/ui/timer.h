#pragma once
#include "platform/ui/types.h"

class QTimer;

// A window-message timer on the user-interface thread. An exception escaping
// OnTimer is shown in the standard error box; the timer keeps running, though not
// inside that box. A modal window opened inside OnTimer gets the following ticks.
class TTimer {
 public:
  explicit TTimer(int interval_ms = 1000, bool enabled = true);
  ~TTimer();
  TTimer(const TTimer&) = delete;
  TTimer& operator=(const TTimer&) = delete;
  int Interval() const { return interval_; }
  void SetInterval(int interval_ms);
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool enabled);
  TNotifyEvent OnTimer;

 private:
  void Apply();
  void Tick();
  int interval_;
  bool enabled_;
  bool tick_posted_ = false;
  bool reporting_ = false;  // a failed tick's error box is up
  QTimer* native_;
};
