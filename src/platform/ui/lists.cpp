#include "platform/ui/lists.h"

#include <QComboBox>
#include <QEvent>
#include <QFocusEvent>
#include <QFrame>
#include <QLineEdit>
#include <QListWidget>
#include <QStyledItemDelegate>

#include "platform/ui/application.h"
#include "platform/ui/qt_support.h"

namespace {
// A combo box that tells when its list is about to drop down.
class DropDownCombo : public QComboBox {
 public:
  explicit DropDownCombo(QWidget* parent) : QComboBox(parent) {}
  std::function<void()> dropping_down;

 protected:
  void showPopup() override {
    if (dropping_down) dropping_down();
    QComboBox::showPopup();
  }
};
}  // namespace

TComboBox::TComboBox(TControl* parent, const std::string& name, int left, int top, int width,
                     int height, TComboStyle style, TTabOrder tab_order)
    : ControlOf(parent, name, new DropDownCombo(ParentWidget(parent)), tab_order) {
  auto* c = static_cast<DropDownCombo*>(widget_);
  c->setEditable(style == csDropDown);
  c->setInsertPolicy(QComboBox::NoInsert);
  // Only a move of the focus into the control counts: the focus coming back when
  // its own drop-down closes, or when the window is activated again, does not.
  // A mouse press that moves the focus in and opens the list refills it once.
  const auto on_event = [this](QEvent* e) {
    switch (e->type()) {
      case QEvent::FocusIn: {
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(e)->reason();
        if (reason == Qt::PopupFocusReason || reason == Qt::ActiveWindowFocusReason) return;
        entering_press_ = reason == Qt::MouseFocusReason;
        Application->Guard([this] {
          if (OnEnter) OnEnter();
        });
        break;
      }
      case QEvent::FocusOut:
      case QEvent::MouseButtonRelease:
        entering_press_ = false;
        break;
      default:
        break;
    }
  };
  c->installEventFilter(new EventWatcher(c, on_event));
  c->dropping_down = [this] {
    if (entering_press_) {
      entering_press_ = false;
      return;
    }
    Application->Guard([this] {
      if (OnDropDown) OnDropDown();
    });
  };
  // A choice is a pick in the drop-down, an arrow key, or Enter on a text that names
  // an entry. The text's editing ending (the focus leaving) chooses nothing, so the
  // combo box's own matching of the text at that moment is cut off.
  if (QLineEdit* edit = c->lineEdit()) {
    edit->installEventFilter(new EventWatcher(c, on_event));
    QObject::disconnect(edit, &QLineEdit::editingFinished, c, nullptr);
    QObject::connect(edit, &QLineEdit::returnPressed, c, [this, c] {
      const int index = c->findText(c->currentText(), Qt::MatchFixedString);
      if (index < 0) return;
      c->setCurrentIndex(index);
      Application->Guard(OnClick);
    });
  }
  QObject::connect(c, &QComboBox::activated, [this] { Application->Guard(OnClick); });
  Place(left, top, width, height);
}

std::string TComboBox::Text() const { return StdStr(widget_->currentText()); }
void TComboBox::SetText(const std::string& text) {
  auto* c = widget_;
  // A csDropDownList box has no edit text, so the call does nothing there.
  if (c->isEditable()) c->setEditText(QStr(text));
}
void TComboBox::Clear() {
  auto* c = widget_;
  // Saved first because QComboBox::clear also empties the edit field.
  const QString text = c->currentText();
  c->clear();
  if (c->isEditable()) c->setEditText(text);
}
void TComboBox::Add(const std::string& item) {
  auto* c = widget_;
  // The first item added to an empty box becomes current and would replace the typed text.
  const QString text = c->currentText();
  c->addItem(QStr(item));
  if (c->isEditable()) c->setEditText(text);  // adding never changes the shown text
}
int TComboBox::Count() const { return widget_->count(); }
std::string TComboBox::Item(int index) const { return StdStr(widget_->itemText(index)); }
int TComboBox::ItemIndex() const { return widget_->currentIndex(); }
void TComboBox::SetItemIndex(int index) { widget_->setCurrentIndex(index); }
void TComboBox::Choose(int index) {
  // The index is set first so that the handler already sees the new choice.
  SetItemIndex(index);
  if (OnClick) OnClick();
}
void TComboBox::Enter() {
  if (OnEnter) OnEnter();
}

namespace {
// Gives every item of a list the same height.
class ItemHeightDelegate : public QStyledItemDelegate {
 public:
  ItemHeightDelegate(QObject* parent, int height) : QStyledItemDelegate(parent), height_(height) {}
  int height_;

 protected:
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    // The width still follows the text and font; only the height is fixed.
    return QSize(QStyledItemDelegate::sizeHint(option, index).width(), height_);
  }
};
}  // namespace

TListBox::TListBox(TControl* parent, const std::string& name, int left, int top, int width,
                   int height, TTabOrder tab_order)
    : ControlOf(parent, name, new QListWidget(ParentWidget(parent)), tab_order) {
  Place(left, top, width, height);
}
void TListBox::SetBorderStyle(TBorderStyle style) {
  widget_->setFrameShape(style == bsNoBorder ? QFrame::NoFrame : QFrame::StyledPanel);
}
TBorderStyle TListBox::BorderStyle() const {
  return widget_->frameShape() == QFrame::NoFrame ? bsNoBorder : bsSingle;
}
void TListBox::SetItemHeight(int height) {
  auto* list = widget_;
  QAbstractItemDelegate* old = list->itemDelegate();
  if (height > 0) {
    list->setItemDelegate(new ItemHeightDelegate(list, height));
    list->setUniformItemSizes(true);
  } else {
    list->setItemDelegate(new QStyledItemDelegate(list));
    list->setUniformItemSizes(false);
  }
  if (old && old->parent() == list) old->deleteLater();
}
int TListBox::ItemHeight() const {
  auto* d = dynamic_cast<ItemHeightDelegate*>(widget_->itemDelegate());
  return d ? d->height_ : 0;
}
void TListBox::Insert(int index, const std::string& line) {
  widget_->insertItem(index, QStr(line));
}
void TListBox::Add(const std::string& line) { widget_->addItem(QStr(line)); }
void TListBox::Clear() { widget_->clear(); }
int TListBox::Count() const { return widget_->count(); }
std::string TListBox::Line(int index) const {
  auto* item = widget_->item(index);
  return item ? StdStr(item->text()) : std::string();
}
std::vector<std::string> TListBox::Lines() const {
  std::vector<std::string> out;
  for (int i = 0; i < Count(); ++i) out.push_back(Line(i));
  return out;
}
