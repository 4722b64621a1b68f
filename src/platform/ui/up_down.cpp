/*
 * Builds two stacked arrow buttons that step a number within a range and mirror it as text in an
 * attached edit. Button clicks and the edit's Up and Down keys both end in Click, which reads the
 * current number, moves it by one, clamps it, writes it back and then notifies.
 */
#include "platform/ui/up_down.h"

#include <QString>
#include <QToolButton>
#include <QVariant>
#include <QWidget>
#include <algorithm>
#include <string>

#include "platform/ui/application.h"
#include "platform/ui/edits.h"
#include "platform/ui/qt_support.h"

TUpDown::TUpDown(TControl* parent, const std::string& name, int left, int top, int width,
                 int height, TTabOrder tab_order)
    : ControlOf(parent, name, new QWidget(ParentWidget(parent)), tab_order) {
  auto* up = new QToolButton(widget_);
  auto* down = new QToolButton(widget_);
  up->setArrowType(Qt::UpArrow);
  down->setArrowType(Qt::DownArrow);
  up->setObjectName("veltoUp");
  down->setObjectName("veltoDown");
  // No tab stop of its own: the arrow keys in the attached edit press the arrows.
  up->setFocusPolicy(Qt::NoFocus);
  down->setFocusPolicy(Qt::NoFocus);
  // Integer halves: at height 25 the upper button gets 12 and the lower one the remaining 13.
  const int h = height > 1 ? height / 2 : 10;
  up->setGeometry(0, 0, width > 0 ? width : 16, h);
  down->setGeometry(0, h, width > 0 ? width : 16, height - h);
  QObject::connect(up, &QToolButton::clicked,
                   [this] { Application->Guard([this] { Click(true); }); });
  QObject::connect(down, &QToolButton::clicked,
                   [this] { Application->Guard([this] { Click(false); }); });
  Place(left, top, width, height);
}

void TUpDown::SetAssociate(TEdit* edit) {
  associate_ = edit;
  // The arrows are named after the edit's name when the form is shown.
  widget_->setProperty("veltoAssociate",
                       QVariant::fromValue<QObject*>(edit ? edit->Native() : nullptr));
  if (associate_) associate_->SetText(std::to_string(position_));
  // The property marks an edit that already has its key filter; attaching it again would otherwise
  // add a second filter and step twice per key press.
  if (edit && !edit->Native()->property("veltoArrowKeys").toBool()) {
    edit->Native()->setProperty("veltoArrowKeys", true);
    edit->Native()->installEventFilter(new KeyWatcher(widget_, [this](int key) {
      if (key != Qt::Key_Up && key != Qt::Key_Down) return false;
      Application->Guard([this, key] { Click(key == Qt::Key_Up); });
      return true;
    }));
  }
}

// Needs min <= max, as std::clamp does. It clamps the last stored position, not text typed since,
// and writes that to the edit.
void TUpDown::SetRange(int min, int max) {
  min_ = min;
  max_ = max;
  SetPosition(position_);
}

int TUpDown::Position() const {
  if (!associate_) return position_;
  // The edit holds the number; read it back as the control does.
  bool ok = false;
  // With range 0 to 100, a typed 250 reads as 100; empty or non-numeric text gives the last stored
  // position.
  const int v = QStr(associate_->Text()).trimmed().toInt(&ok);
  return ok ? std::clamp(v, min_, max_) : position_;
}

void TUpDown::SetPosition(int position) {
  position_ = std::clamp(position, min_, max_);
  if (associate_) associate_->SetText(std::to_string(position_));
}

void TUpDown::Click(bool up) {
  SetPosition(Position() + (up ? 1 : -1));
  if (OnClick) OnClick();
}
