#include "platform/ui/timer.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QTimer>

#include "platform/ui/application.h"

TTimer::TTimer(int interval_ms, bool enabled)
    : interval_(interval_ms), enabled_(enabled), native_(new QTimer) {
  auto* t = native_;
  t->setTimerType(Qt::PreciseTimer);
  // Qt does not deliver a timer's event again while its handler still runs, so a
  // handler that opens a modal window would stop its own timer. The timeout only
  // posts the tick; the tick runs from the event queue, and a modal loop it opens
  // receives the timeouts that follow. One tick waits at most: ticks never pile up.
  QObject::connect(t, &QTimer::timeout, t, [this, t] {
    if (tick_posted_) return;
    tick_posted_ = true;
    QMetaObject::invokeMethod(
        t,
        [this] {
          tick_posted_ = false;
          if (enabled_ && !reporting_) Tick();
        },
        Qt::QueuedConnection);
  });
  Apply();
}

// While the error box of a failed tick is up, the timer's own ticks wait: a handler
// that keeps failing would otherwise stack one box on the other.
void TTimer::Tick() {
  Application->Guard([this] {
    try {
      if (OnTimer) OnTimer();
    } catch (...) {
      reporting_ = true;
      throw;
    }
  });
  reporting_ = false;
}

TTimer::~TTimer() { delete native_; }

void TTimer::SetInterval(int interval_ms) {
  interval_ = interval_ms;
  Apply();
}

void TTimer::SetEnabled(bool enabled) {
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  Apply();
}

void TTimer::Apply() {
  auto* t = native_;
  if (enabled_ && interval_ > 0 && QCoreApplication::instance()) {
    t->start(interval_);
  } else {
    t->stop();
  }
}
