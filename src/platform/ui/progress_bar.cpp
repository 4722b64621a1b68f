/*
 * Wraps a QProgressBar that starts at 0 in a range of 0 to 100 and shows no percentage text. The
 * Qt widget holds the range and the value, so the getters read them from there.
 */
#include "platform/ui/progress_bar.h"

#include <QProgressBar>
#include <algorithm>

#include "platform/ui/qt_support.h"

TProgressBar::TProgressBar(TControl* parent, const std::string& name, int left, int top, int width,
                           int height)
    : ControlOf(parent, name, new QProgressBar(ParentWidget(parent))) {
  widget_->setTextVisible(false);
  widget_->setRange(0, 100);
  widget_->setValue(0);
  Place(left, top, width, height);
}
void TProgressBar::SetRange(int min, int max) { widget_->setRange(min, max); }
int TProgressBar::Min() const { return widget_->minimum(); }
int TProgressBar::Max() const { return widget_->maximum(); }
int TProgressBar::Position() const { return widget_->value(); }
void TProgressBar::SetPosition(int position) {
  auto* p = widget_;
  // QProgressBar ignores a value outside its range, so without the clamp the bar would stay where
  // it was: in 0 to 100, a position of 120 shows as 100.
  p->setValue(std::clamp(position, p->minimum(), p->maximum()));
}
