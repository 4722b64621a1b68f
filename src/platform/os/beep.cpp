/*
 * Counts each beep request and passes it to Qt.
 */
#include "platform/os/beep.h"

#include <QApplication>

namespace {
int beeps = 0;
}

void MessageBeep(unsigned) {
  ++beeps;
  QApplication::beep();
}

int MessageBeepCount() { return beeps; }
