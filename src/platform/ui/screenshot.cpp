#include "platform/ui/screenshot.h"

#include <QApplication>
#include <QPixmap>
#include <QWidget>

#include "platform/ui/controls.h"

bool SaveScreenshot(TControl& control, const std::string& png_path) {
  auto* w = static_cast<QWidget*>(control.Native());
  QApplication::processEvents();
  return w->grab().save(QString::fromStdString(png_path), "PNG");
}
