#include "platform/ui/timer.h"

#include <QCoreApplication>
#include <QTimer>

#include "platform/ui/application.h"

TTimer::TTimer(int interval_ms, bool enabled)
    : interval_(interval_ms), enabled_(enabled), native_(new QTimer) {
  auto* t = static_cast<QTimer*>(native_);
  t->setTimerType(Qt::PreciseTimer);
  QObject::connect(t, &QTimer::timeout, [this] { Application->Guard(OnTimer); });
  Apply();
}

TTimer::~TTimer() { delete static_cast<QTimer*>(native_); }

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
  auto* t = static_cast<QTimer*>(native_);
  if (enabled_ && interval_ > 0 && QCoreApplication::instance()) {
    t->start(interval_);
  } else {
    t->stop();
  }
}
