#include "platform/os/beep.h"

#include <QApplication>

void MessageBeep(unsigned) { QApplication::beep(); }
