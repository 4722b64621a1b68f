/*
 * Wraps Qt's combo box and list widget. For the combo box, event filters turn focus changes into
 * OnEnter and Qt's activated signal into OnClick, both through Application->Guard, while Choose
 * and Enter run the same handlers directly from code. Its list and its edit text are kept
 * independent, so filling or emptying the list leaves typed text alone. The list box adds a fixed
 * item height, which lives in its item delegate.
 */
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

TComboBox::TComboBox(TControl* parent, const std::string& name, int left, int top, int width,
                     int height, TComboStyle style)
    : ControlOf(parent, name, new QComboBox(ParentWidget(parent))) {
  auto* c = widget_;
  c->setEditable(style == csDropDown);
  // Pressing Enter on typed text must not add it to the list.
  c->setInsertPolicy(QComboBox::NoInsert);
  // Only a move of the focus into the control counts: the focus coming back when
  // its own drop-down closes, or when the window is activated again, does not.
  const std::function<void()> enter = [this] {
    if (OnEnter) OnEnter();
  };
  const auto on_focus = [enter](QEvent* e) {
    if (e->type() != QEvent::FocusIn) return;
    const Qt::FocusReason reason = static_cast<QFocusEvent*>(e)->reason();
    if (reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason) {
      Application->Guard(enter);
    }
  };
  c->installEventFilter(new EventWatcher(c, on_focus));
  // In an editable combo box the inner line edit can receive the focus events itself, so it is
  // watched too. It exists only once setEditable(true) has run.
  if (c->lineEdit()) c->lineEdit()->installEventFilter(new EventWatcher(c, on_focus));
  // activated reports the operator's choices only, even of the entry already current; SetItemIndex
  // does not trigger it.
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
                   int height)
    : ControlOf(parent, name, new QListWidget(ParentWidget(parent))) {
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
  // Fetched before the change because setItemDelegate does not delete the delegate it replaces.
  QAbstractItemDelegate* old = list->itemDelegate();
  if (height > 0) {
    list->setItemDelegate(new ItemHeightDelegate(list, height));
    // With equal heights the view need not measure each item.
    list->setUniformItemSizes(true);
  } else {
    list->setItemDelegate(new QStyledItemDelegate(list));
    list->setUniformItemSizes(false);
  }
  // Only a delegate owned by this list is freed, so repeated calls do not pile up old ones.
  if (old && old->parent() == list) old->deleteLater();
}
int TListBox::ItemHeight() const {
  auto* d = dynamic_cast<ItemHeightDelegate*>(widget_->itemDelegate());
  // Any other delegate means the font decides the height, reported as 0.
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
  // An index out of range has no item and gives an empty string.
  return item ? StdStr(item->text()) : std::string();
}
std::vector<std::string> TListBox::Lines() const {
  std::vector<std::string> out;
  for (int i = 0; i < Count(); ++i) out.push_back(Line(i));
  return out;
}
