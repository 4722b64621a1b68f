#include "platform/ui/choices.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QRadioButton>
#include <algorithm>

#include "platform/ui/application.h"
#include "platform/ui/qt_support.h"

TCheckBox::TCheckBox(TControl* parent, const std::string& name, int left, int top, int width,
                     int height, const std::string& caption, TTabOrder tab_order)
    : ControlOf(parent, name, new QCheckBox(QStr(caption), ParentWidget(parent)), tab_order) {
  // Every change the operator makes (click, Space, an accessibility tool's toggle)
  // runs the handler once; a change made by SetChecked runs it there.
  QObject::connect(widget_, &QCheckBox::toggled, [this] {
    if (!setting_) Application->Guard(OnClick);
  });
  Place(left, top, width, height);
  SetAccessibleName(caption);
}

bool TCheckBox::Checked() const { return widget_->isChecked(); }

void TCheckBox::SetChecked(bool checked) {
  auto* box = widget_;
  if (box->isChecked() == checked) return;
  setting_ = true;
  box->setChecked(checked);
  setting_ = false;
  if (OnClick) OnClick();
}

std::string TCheckBox::Caption() const { return StdStr(widget_->text()); }

void TCheckBox::Click() { SetChecked(!Checked()); }

TRadioGroup::TRadioGroup(TControl* parent, const std::string& name, int left, int top, int width,
                         int height, const std::string& caption,
                         const std::vector<std::string>& items, int columns, TTabOrder tab_order)
    : ControlOf(parent, name, new QGroupBox(QStr(caption), ParentWidget(parent)), tab_order),
      items_(items) {
  auto* box = widget_;
  box->setProperty(kRadioGroupProperty, true);
  auto* grid = new QGridLayout(box);
  // Short groups (one row under the caption) must still show their buttons.
  grid->setContentsMargins(8, height < 48 ? 0 : 4, 8, height < 48 ? 0 : 4);
  grid->setSpacing(0);
  const int cols = std::max(1, columns);
  const int rows = (static_cast<int>(items_.size()) + cols - 1) / cols;
  for (int i = 0; i < static_cast<int>(items_.size()); ++i) {
    auto* b = new QRadioButton(QStr(items_[i]), box);
    b->setAccessibleName(StripMnemonic(QStr(items_[i])));
    grid->addWidget(b, i % rows, i / rows);
    buttons_.push_back(b);
    // An item that becomes selected, by a click, the arrow keys or an accessibility
    // tool's action, selects it in the group.
    QObject::connect(b, &QRadioButton::toggled, [this, i](bool on) {
      if (on && !showing_) Application->Guard([this, i] { Click(i); });
    });
  }
  Place(left, top, width, height);
  widget_->setAccessibleName(SpokenName(QStr(caption)));
}

void TRadioGroup::ShowIndex() {
  // The items are exclusive for the operator; the index alone decides here, and may
  // select none (an exclusive item cannot be unchecked).
  showing_ = true;
  for (QRadioButton* b : buttons_) b->setAutoExclusive(false);
  for (int i = 0; i < static_cast<int>(buttons_.size()); ++i) {
    buttons_[i]->setChecked(i == index_);
  }
  for (QRadioButton* b : buttons_) b->setAutoExclusive(true);
  showing_ = false;
}

void TRadioGroup::SetItemIndex(int index) {
  index = std::clamp(index, -1, Count() - 1);
  if (index == index_) return;
  index_ = index;
  ShowIndex();
  if (OnClick) OnClick();
}

void TRadioGroup::Click(int index) {
  if (index == index_) {
    ShowIndex();  // a click on the selected item changes nothing
    return;
  }
  SetItemIndex(index);
}

std::string TRadioGroup::Caption() const { return StdStr(widget_->title()); }
