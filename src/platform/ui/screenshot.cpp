/*
 * Handles pending events first, so that queued changes and repaints reach the picture, then grabs
 * the widget into a PNG.
 */
#include "platform/ui/screenshot.h"

#include <QApplication>
#include <QPixmap>
#include <QWidget>

#include "platform/ui/control.h"

bool SaveScreenshot(TControl& control, const std::string& png_path) {
  QWidget* w = control.Native();
  QApplication::processEvents();
  return w->grab().save(QString::fromStdString(png_path), "PNG");
}
