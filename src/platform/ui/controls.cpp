/*
 * Wraps Qt widgets as labels, edits, lists, grids, buttons and frames over a common TControl base.
 * A constructor creates the widget inside the parent's client widget, connects its signals to
 * handler members such as OnClick, and places it. The operator's actions reach the handlers
 * through Application->Guard, while methods such as SetChecked call them directly. Dynamic
 * properties on the widgets carry facts between the classes and the free functions: NameByLabels
 * walks a whole form and uses them to name the arrows of up-down controls. The grid overlays extra
 * views on its viewport to hold fixed cells still while the rest scrolls.
 */
#include "platform/ui/controls.h"

#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFocusEvent>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QTextEdit>
#include <QToolButton>
#include <QWheelEvent>

#include "platform/ui/application.h"
#include "platform/ui/form.h"
#include "platform/ui/qt_support.h"

// ---- shared helpers -------------------------------------------------------

QColor ToQColor(TColor color) {
  // The high bit marks a system colour, looked up in the application's palette at the time of the
  // call. Values with that bit that have no case of their own get the window background.
  if (color & 0x80000000u) {
    const QPalette pal = QApplication::palette();
    switch (color) {
      case clBtnFace: return pal.color(QPalette::Button);
      case clWindow: return pal.color(QPalette::Base);
      case clWindowText: return pal.color(QPalette::WindowText);
      default: return pal.color(QPalette::Window);
    }
  }
  // A plain colour holds red in the high byte: 0xFF8000 gives red 255, green 128 and blue 0.
  return QColor((color >> 16) & 0xFF, (color >> 8) & 0xFF, color & 0xFF);
}

namespace {

// The stand-in for "MS Sans Serif" (DejaVu Sans, as fontconfig picks it) is about a
// fifth wider; drawn at this stretch (its condensed face where installed, else
// narrowed) texts take the widths that the layouts were drawn for, so that labels
// placed side by side ("Firmware: V99.99" beside "Application: V99.99") do not overlap.
constexpr int kMsSansSerifStretch = 82;

// An unset size (zero or less) counts as 8 points. ToQFont and TControl::SetFont both go through
// here, so the drawn font and the stored size property agree.
int PointSizeOf(const TFont& font) { return font.Size > 0 ? font.Size : 8; }

// The name of the property that holds a control's own font size in points.
constexpr const char* kFontSizeProperty = "veltoFontSize";

}  // namespace

QFont ToQFont(const TFont& font) {
  QFont f(QStr(font.Name));
  f.setPointSize(PointSizeOf(font));
  f.setBold(font.Style & fsBold);
  f.setItalic(font.Style & fsItalic);
  f.setUnderline(font.Style & fsUnderline);
  // The stretch applies to this one family, in any letter case; other fonts keep their natural
  // widths.
  if (QString::compare(QStr(font.Name), "MS Sans Serif", Qt::CaseInsensitive) == 0) {
    f.setStretch(kMsSansSerifStretch);
  }
  return f;
}

// Sizes the font that was set on w (by TControl::SetFont) in points, or in pixels
// as at 96 dpi (the class library's font height: points * 96 / 72, rounded).
// Used by TForm::SetScaled for the controls already on the form.
void ApplyFontDensity(QWidget* w, bool fixed_pixels) {
  // Without the property no font was set through SetFont, so the widget keeps the font it
  // inherits.
  const QVariant size = w->property(kFontSizeProperty);
  if (!size.isValid()) return;
  QFont f = w->font();
  if (fixed_pixels) {
    // Adding 36, half of the divisor, rounds to the nearest pixel: 8 points give (768 + 36) / 72 =
    // 11, and 10 points give (960 + 36) / 72 = 13.
    f.setPixelSize((size.toInt() * 96 + 36) / 72);
  } else {
    // The stored point size is used because a font sized in pixels reports -1 as its point size,
    // so the original could not be read back from the font.
    f.setPointSize(size.toInt());
  }
  w->setFont(f);
}

QSize FormFrame(const QWidget* w);  // form.cpp

namespace {

// Children go into the client widget, which can differ from the parent's outer widget. A null
// parent gives a null Qt parent and thus a top-level widget, which ~TControl then has to free.
QWidget* ParentWidget(TControl* parent) {
  return parent ? static_cast<QWidget*>(parent->ClientNative()) : nullptr;
}

// Edits report clicks; combo boxes report receiving the focus.
class ClickableLineEdit : public QLineEdit {
 public:
  using QLineEdit::QLineEdit;
  std::function<void()> clicked;

 protected:
  void mousePressEvent(QMouseEvent* e) override {
    // Qt handles the press first, so the text cursor is already in its new place when the handler
    // runs. The report comes at the press, not at the release.
    QLineEdit::mousePressEvent(e);
    if (clicked) Application->Guard(clicked);
  }
};

class FocusFilter : public QObject {
 public:
  // The QObject parent owns the filter, so it needs no delete of its own and goes away with the
  // widget passed here.
  FocusFilter(QObject* parent, std::function<void()> on_focus)
      : QObject(parent), on_focus_(std::move(on_focus)) {}

 protected:
  bool eventFilter(QObject*, QEvent* e) override {
    // Only a move of the focus into the control counts: the focus coming back when
    // its own drop-down closes, or when the window is activated again, does not.
    if (e->type() == QEvent::FocusIn) {
      const Qt::FocusReason reason = static_cast<QFocusEvent*>(e)->reason();
      if (reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason) {
        Application->Guard(on_focus_);
      }
    }
    // Returning false lets the event go on to the widget; true would swallow the focus change.
    return false;
  }

 private:
  std::function<void()> on_focus_;
};

// Runs a handler after the watched widget has been resized.
class ResizeFilter : public QObject {
 public:
  // Made a child of the widget given as parent, which need not be the watched one: SetAlign
  // watches the area but ties the filter's life to the aligned control.
  ResizeFilter(QObject* parent, std::function<void()> on_resize)
      : QObject(parent), on_resize_(std::move(on_resize)) {}

 protected:
  bool eventFilter(QObject*, QEvent* e) override {
    // Qt sends the resize event after the geometry has changed, so the handler reads the new size
    // even though a filter runs before the widget's own resizeEvent.
    if (e->type() == QEvent::Resize) on_resize_();
    return false;
  }

 private:
  std::function<void()> on_resize_;
};

}  // namespace

// ---- names for assistive tools ---------------------------------------------

namespace {

// Picks the kinds of widget that show content but no caption of their own, and so need a name from
// their surroundings.
bool TakesALabel(QWidget* w) {
  return qobject_cast<QLineEdit*>(w) || qobject_cast<QTextEdit*>(w) ||
         qobject_cast<QComboBox*>(w) || qobject_cast<QListWidget*>(w);
}

// The label that names w: one on its line that starts left of it (the nearest),
// else the nearest above it; labels that already name another control are passed over.
QLabel* LabelBeside(QWidget* w) {
  // The labels examined are siblings of w, so their rectangles share its coordinate system and can
  // be compared directly. The function needs w to have a parent widget.
  const QRect r = w->geometry();
  QLabel* left = nullptr;
  QLabel* above = nullptr;
  int left_gap = 1 << 30, above_gap = 1 << 30;
  for (QObject* o : w->parentWidget()->children()) {
    auto* l = qobject_cast<QLabel*>(o);
    // A label that is already the buddy of w stays a candidate; empty labels cannot name anything.
    if (!l || l->text().isEmpty() || (l->buddy() && l->buddy() != w)) continue;
    const QRect g = l->geometry();
    // Overlapping by a single row of pixels is enough: a label from 104 to 116 is on the line of
    // an edit from 100 to 120.
    const bool same_line = g.top() <= r.bottom() && g.bottom() >= r.top();
    // Distance is measured between left edges. For an edit at 150 and labels starting at 10 and
    // 80, the gaps are 140 and 70, so the second label wins.
    if (same_line && g.left() < r.left() && r.left() - g.left() < left_gap) {
      left_gap = r.left() - g.left();
      left = l;
    } else if (g.bottom() <= r.top() + 4 && g.left() < r.right() && g.right() > r.left() &&
               r.top() - g.bottom() < above_gap) {
      // The label may reach up to four pixels below the top of w, which makes the gap negative and
      // so nearer than that of a label that just touches. It must also overlap w horizontally.
      above_gap = r.top() - g.bottom();
      above = l;
    }
  }
  return left ? left : above;
}

// The caption of the group box that frames w: its parent, or a sibling drawn around it.
QString FrameCaption(QWidget* w) {
  // A real parent box decides at once, even if its title is empty. Otherwise the first sibling box
  // whose rectangle fully contains w is taken, in child order.
  if (auto* box = qobject_cast<QGroupBox*>(w->parentWidget())) return box->title();
  for (QObject* o : w->parentWidget()->children()) {
    auto* box = qobject_cast<QGroupBox*>(o);
    if (box && box->geometry().contains(w->geometry())) return box->title();
  }
  return {};
}

QString AccessibleNameOf(QWidget* w) {
  // Asks Qt's accessibility layer, which also derives names from a buddy label. That is wider than
  // accessibleName(), which holds just what was set explicitly.
  QAccessibleInterface* a = QAccessible::queryAccessibleInterface(w);
  return a ? a->text(QAccessible::Name) : QString();
}

}  // namespace

// Names every edit, memo, combo box and list under root that has no name by the
// label beside it, the group box around it, or (a memo) its first line; then each
// pair of up-down arrows after the edit they step. Runs when a form is shown.
void NameByLabels(QWidget* root) {
  // The search is recursive and lists a widget before its own children, so a combo box is visited
  // before the edit inside it.
  const QList<QWidget*> all = root->findChildren<QWidget*>();
  // Lines first, so that a label above a control is taken only when no control on
  // its own line claims it.
  for (int pass = 0; pass < 2; ++pass) {
    for (QWidget* w : all) {
      // A control that has a name, from its creator or from the first pass, is left alone. Running
      // this again on the same form therefore keeps the names it gave.
      if (!TakesALabel(w) || !w->accessibleName().isEmpty() || !AccessibleNameOf(w).isEmpty()) {
        continue;
      }
      if (!w->parentWidget()) continue;
      if (auto* combo = qobject_cast<QComboBox*>(w->parentWidget())) {
        // In the first pass the combo box may still be unnamed. The edit then gets an empty name,
        // passes the test above again and is retried in the second pass.
        w->setAccessibleName(AccessibleNameOf(combo));  // the edit of a combo box
        continue;
      }
      QLabel* label = LabelBeside(w);
      // A label wholly above the control is put off to the second pass. By then a control on that
      // label's own line may have become its buddy, and LabelBeside passes it over.
      if (pass == 0 && label && label->geometry().bottom() < w->geometry().top()) continue;
      if (label) {
        // The label is the control's: assistive tools follow the relation, and a
        // label without a mnemonic marker takes no keystroke by it.
        if (label->text().contains('&')) {
          w->setAccessibleName(StripMnemonic(label->text()));
        } else {
          label->setBuddy(w);
        }
      } else if (pass == 0) {
        // The weaker sources below, the frame and the memo's text, wait for the second pass too.
        continue;
      } else if (const QString frame = FrameCaption(w); !frame.isEmpty()) {
        w->setAccessibleName(StripMnemonic(frame).trimmed());
      } else if (auto* memo = qobject_cast<QTextEdit*>(w)) {
        // Uses the text the memo holds at this moment; text loaded later does not change the name.
        w->setAccessibleName(memo->toPlainText().section('\n', 0, 0));
      }
    }
  }
  for (QWidget* w : all) {
    // TUpDown::SetAssociate stores the edit's widget in this property. Widgets without it give
    // null and are skipped. The loop has to come after the naming passes, since the arrows take
    // their names from the edits.
    auto* edit = qobject_cast<QWidget*>(w->property("veltoAssociate").value<QObject*>());
    if (!edit) continue;
    // Trailing colons are dropped before the direction is added: an edit named "Count:" gives
    // "Count up" and "Count down". An unnamed edit leaves plain "up" and "down".
    QString what = AccessibleNameOf(edit).trimmed();
    while (what.endsWith(':')) what.chop(1);
    if (!what.isEmpty()) what += ' ';
    if (auto* up = w->findChild<QToolButton*>("veltoUp")) up->setAccessibleName(what + "up");
    if (auto* down = w->findChild<QToolButton*>("veltoDown")) {
      down->setAccessibleName(what + "down");
    }
  }
}

// ---- TControl -------------------------------------------------------------

TControl::TControl(TControl* parent, const std::string& name, void* native)
    : parent_(parent), name_(name), native_(native) {
  // The constructor and the destructor accept a null widget. The other methods use native_
  // unchecked, so they need a real one.
  auto* w = static_cast<QWidget*>(native_);
  if (w) w->setObjectName(QStr(name));
}

TControl::~TControl() {
  // Child widgets die with their parent widget; only top-level widgets are freed here.
  auto* w = static_cast<QWidget*>(native_);
  if (w && !w->parentWidget()) delete w;
}

TForm* TControl::OwnerForm() {
  // The search follows parent_ links between controls, not Qt parents, so widgets in between, such
  // as a client area, play no part.
  TControl* c = this;
  while (c->parent_) c = c->parent_;
  return dynamic_cast<TForm*>(c);
}

void TControl::Place(int left, int top, int width, int height) {
  auto* w = static_cast<QWidget*>(native_);
  if (width > 0 && height > 0) {
    // Coordinates are relative to the widget that ParentWidget returned, the client area of the
    // parent control.
    w->setGeometry(left, top, width, height);
  } else {
    w->move(left, top);
    w->adjustSize();
  }
  if (parent_) w->show();
}

void TControl::SetAccessibleName(const std::string& text) {
  static_cast<QWidget*>(native_)->setAccessibleName(StripMnemonic(QStr(text)));
}

int TControl::Left() const { return static_cast<QWidget*>(native_)->x(); }
int TControl::Top() const { return static_cast<QWidget*>(native_)->y(); }
// A form's size is its outer size, with the frame (see form.cpp).
int TControl::Width() const {
  auto* w = static_cast<QWidget*>(native_);
  // A window adds its frame to the client width: 400 pixels inside a frame 8 pixels wide in total
  // are reported as 408. A child widget reports its bare width.
  return w->isWindow() ? w->width() + FormFrame(w).width() : w->width();
}
int TControl::Height() const {
  auto* w = static_cast<QWidget*>(native_);
  return w->isWindow() ? w->height() + FormFrame(w).height() : w->height();
}
void TControl::SetBounds(int left, int top, int width, int height) {
  static_cast<QWidget*>(native_)->setGeometry(left, top, width, height);
}
bool TControl::Visible() const { return static_cast<QWidget*>(native_)->isVisible(); }
void TControl::SetVisible(bool visible) { static_cast<QWidget*>(native_)->setVisible(visible); }
bool TControl::Enabled() const { return static_cast<QWidget*>(native_)->isEnabled(); }
void TControl::SetEnabled(bool enabled) { static_cast<QWidget*>(native_)->setEnabled(enabled); }
// The reason matters to FocusFilter, which ignores popup and window activation reasons. With this
// one, focus given from code to a combo box in the active window runs OnEnter as well.
void TControl::SetFocus() { static_cast<QWidget*>(native_)->setFocus(Qt::OtherFocusReason); }
bool TControl::Focused() const { return static_cast<QWidget*>(native_)->hasFocus(); }

void TControl::SetFont(const TFont& font) {
  auto* w = static_cast<QWidget*>(native_);
  w->setFont(ToQFont(font));
  w->setProperty(kFontSizeProperty, PointSizeOf(font));
  if (TForm* form = OwnerForm(); form && !form->Scaled()) ApplyFontDensity(w, true);
  QPalette pal = w->palette();
  const QColor c = ToQColor(font.Color);
  // Different widgets draw their text with different roles: labels use WindowText, buttons
  // ButtonText and entry fields Text. Setting all three makes one method serve every kind of
  // control.
  pal.setColor(QPalette::WindowText, c);
  pal.setColor(QPalette::ButtonText, c);
  pal.setColor(QPalette::Text, c);
  w->setPalette(pal);
}

TFont TControl::Font() const {
  auto* w = static_cast<QWidget*>(native_);
  TFont f;
  f.Name = StdStr(w->font().family());
  const QVariant size = w->property(kFontSizeProperty);
  // The property gives the size that was asked for, even when the font was converted to pixels for
  // an unscaled form. Without it the widget's own font is read.
  f.Size = size.isValid() ? size.toInt() : w->font().pointSize();
  const QColor c = w->palette().color(QPalette::WindowText);
  f.Color = (static_cast<TColor>(c.red()) << 16) | (c.green() << 8) | c.blue();
  f.Style = (w->font().bold() ? unsigned{fsBold} : 0u) | (w->font().italic() ? unsigned{fsItalic} : 0u);
  return f;
}

void TControl::SetColor(TColor color) {
  color_ = color;
  auto* w = static_cast<QWidget*>(native_);
  const QColor c = ToQColor(color);
  QPalette pal = w->palette();
  // Only the background role passes on to the controls placed on this one, and only
  // the transparent ones show it.
  if (qobject_cast<QPushButton*>(w) || qobject_cast<QToolButton*>(w)) {
    // Button faces are painted from the Button role, so setting Window here would not colour them.
    pal.setColor(QPalette::Button, c);
  } else if (qobject_cast<QLineEdit*>(w) || qobject_cast<QAbstractScrollArea*>(w) ||
             qobject_cast<QComboBox*>(w)) {
    // Base is the background of entry fields. QAbstractScrollArea brings in the list, the memo and
    // the grid, which derive from it.
    pal.setColor(QPalette::Base, c);
  } else {
    pal.setColor(QPalette::Window, c);
    // A plain child widget paints no background unless told to; without this the parent would show
    // through and the colour would have no effect.
    w->setAutoFillBackground(true);
  }
  w->setPalette(pal);
  // ClientNative is virtual, so a control can keep its children in an inner widget. That widget
  // lies over the outer one and needs the same colour, or it could hide it.
  if (auto* client = static_cast<QWidget*>(ClientNative()); client != w) {
    client->setPalette(pal);
    client->setAutoFillBackground(true);
  }
}

TColor TControl::Color() const { return color_; }

void TControl::SetAlign(TAlign align) {
  align_ = align;
  auto* w = static_cast<QWidget*>(native_);
  QWidget* area = w->parentWidget();
  if (!area) return;
  if (!w->property("veltoAligned").toBool()) {
    w->setProperty("veltoAligned", true);
    // The filter belongs to the aligned widget, not to the area. When the control's widget is
    // destroyed Qt drops the filter, so a later resize of the area does not call Realign on it.
    area->installEventFilter(new ResizeFilter(w, [this] { Realign(); }));
  }
  Realign();
}

void TControl::Realign() {
  auto* w = static_cast<QWidget*>(native_);
  const QWidget* area = w->parentWidget();
  switch (align_) {
    case alTop:
      w->setGeometry(0, 0, area->width(), w->height());
      break;
    case alBottom:
      w->setGeometry(0, area->height() - w->height(), area->width(), w->height());
      break;
    case alRight:
      // In an area of 500 by 300, a control 80 wide moves to x = 420 and becomes 300 high. Its
      // width is the one measure it keeps.
      w->setGeometry(area->width() - w->width(), 0, w->width(), area->height());
      break;
    case alNone:
      break;
  }
}

void TControl::SetHint(const std::string& hint, bool show) {
  auto* w = static_cast<QWidget*>(native_);
  w->setToolTip(show ? QStr(hint) : QString());
  // The pause is read once, at this call; changing it in the application later does not alter
  // hints already set.
  w->setToolTipDuration(Application->HintHidePause());
  w->setProperty("veltoHint", QStr(hint));
}

std::string TControl::Hint() const {
  return StdStr(static_cast<QWidget*>(native_)->property("veltoHint").toString());
}

void TControl::SetTabOrder(int order) {
  tab_order_ = order;
  // Qt's tab chain follows creation order unless told; chain the siblings by order.
  auto* w = static_cast<QWidget*>(native_);
  QWidget* parent = w->parentWidget();
  if (!parent) return;
  // Siblings that were given no order are left out, so their place in Qt's chain is not sorted
  // here.
  QList<QWidget*> siblings;
  for (QObject* o : parent->children()) {
    auto* sw = qobject_cast<QWidget*>(o);
    if (sw && sw->property("veltoTabOrder").isValid()) siblings.push_back(sw);
  }
  w->setProperty("veltoTabOrder", order);
  // A second call for the same control finds it already collected, and adding it twice would chain
  // it to itself. The new order is stored before the sort, which reads it.
  if (!siblings.contains(w)) siblings.push_back(w);
  std::sort(siblings.begin(), siblings.end(), [](QWidget* a, QWidget* b) {
    return a->property("veltoTabOrder").toInt() < b->property("veltoTabOrder").toInt();
  });
  // Links neighbours pair by pair: orders 0, 2 and 5 make two links, from the first to the second
  // and from the second to the third. Gaps between the numbers do not matter.
  for (int i = 1; i < siblings.size(); ++i) QWidget::setTabOrder(siblings[i - 1], siblings[i]);
}

// ---- TLabel ---------------------------------------------------------------

TLabel::TLabel(TControl* parent, const std::string& name, int left, int top, int width,
               int height, const std::string& caption)
    : TControl(parent, name, new QLabel(QStr(caption), ParentWidget(parent))) {
  // Qt would otherwise guess the format and interpret text that looks like markup; now a caption
  // such as "<b>" appears literally.
  As<QLabel>(native_)->setTextFormat(Qt::PlainText);
  Place(left, top, width, height);
  // Remembers that the width was left open, so that SetCaption fits the label to each new text. A
  // label with a given width keeps its size when the caption changes.
  if (width <= 0) static_cast<QWidget*>(native_)->setProperty("veltoAuto", true);
  SetAccessibleName(caption);
}

std::string TLabel::Caption() const { return StdStr(As<QLabel>(native_)->text()); }

void TLabel::SetCaption(const std::string& caption) {
  auto* l = As<QLabel>(native_);
  const QString text = QStr(caption);
  // An unchanged caption costs no repaint or resize, which suits labels that are refreshed
  // repeatedly.
  if (l->text() == text) return;
  l->setText(text);
  l->setAccessibleName(StripMnemonic(text));
  if (l->property("veltoAuto").toBool()) l->adjustSize();
}

void TLabel::SetAlignment(TAlignment alignment) {
  // Text is centred vertically in all cases; the argument chooses the horizontal side, with left
  // for anything that is neither centred nor right.
  Qt::Alignment a = Qt::AlignVCenter;
  a |= alignment == taCenter ? Qt::AlignHCenter
                             : (alignment == taRightJustify ? Qt::AlignRight : Qt::AlignLeft);
  As<QLabel>(native_)->setAlignment(a);
}

void TLabel::SetFocusControl(TControl* control) {
  // The buddy relation also reserves the label: LabelBeside passes it over when it names other
  // controls. The control must not be null.
  As<QLabel>(native_)->setBuddy(static_cast<QWidget*>(control->Native()));
}

// ---- TEdit ----------------------------------------------------------------

TEdit::TEdit(TControl* parent, const std::string& name, int left, int top, int width, int height,
             const std::string& text)
    : TControl(parent, name, new ClickableLineEdit(QStr(text), ParentWidget(parent))) {
  auto* e = static_cast<ClickableLineEdit*>(As<QLineEdit>(native_));
  // The lambda looks up OnClick at the time of the press, so a handler assigned after construction
  // is found. mousePressEvent already supplies the Guard.
  e->clicked = [this] {
    if (OnClick) OnClick();
  };
  // Qt emits textChanged for changes from code too, so SetText leads to OnChange. The initial text
  // does not, because it was set before this connection.
  QObject::connect(e, &QLineEdit::textChanged, [this] { Application->Guard(OnChange); });
  Place(left, top, width, height);
}

std::string TEdit::Text() const { return StdStr(As<QLineEdit>(native_)->text()); }
void TEdit::SetText(const std::string& text) {
  auto* e = As<QLineEdit>(native_);
  // QLineEdit::setText moves the cursor to the end and clears the selection and the undo history,
  // so an equal text is not set again.
  if (e->text() != QStr(text)) e->setText(QStr(text));
}
bool TEdit::ReadOnly() const { return As<QLineEdit>(native_)->isReadOnly(); }
void TEdit::SetReadOnly(bool read_only) { As<QLineEdit>(native_)->setReadOnly(read_only); }
void TEdit::SetPasswordChar(char c) {
  password_char_ = c;
  auto* e = As<QLineEdit>(native_);
  // A zero character turns masking off. Otherwise the style sheet receives the character as its
  // code: '*' becomes 42.
  e->setEchoMode(c ? QLineEdit::Password : QLineEdit::Normal);
  // Show the control's own mask character, not the style's bullet.
  e->setStyleSheet(c ? QString("lineedit-password-character: %1").arg(static_cast<int>(c))
                     : QString());
}
void TEdit::SetMaxLength(int length) {
  // Zero or less lifts the limit by restoring 32767, QLineEdit's own default. Qt cuts a text that
  // is longer than the new limit.
  As<QLineEdit>(native_)->setMaxLength(length > 0 ? length : 32767);
}

// ---- TUpDown --------------------------------------------------------------

TUpDown::TUpDown(TControl* parent, const std::string& name, int left, int top, int width,
                 int height)
    : TControl(parent, name, new QWidget(ParentWidget(parent))) {
  auto* w = static_cast<QWidget*>(native_);
  auto* up = new QToolButton(w);
  auto* down = new QToolButton(w);
  up->setArrowType(Qt::UpArrow);
  down->setArrowType(Qt::DownArrow);
  // NameByLabels looks up the two arrows by these object names, so a change here must be made
  // there as well.
  up->setObjectName("veltoUp");
  down->setObjectName("veltoDown");
  // Integer halves leave the odd pixel to the lower arrow: a height of 25 gives 12 above and 13
  // below.
  const int h = height > 1 ? height / 2 : 10;
  up->setGeometry(0, 0, width > 0 ? width : 16, h);
  down->setGeometry(0, h, width > 0 ? width : 16, height - h);
  QObject::connect(up, &QToolButton::clicked, [this] { Application->Guard([this] { Click(true); }); });
  QObject::connect(down, &QToolButton::clicked,
                   [this] { Application->Guard([this] { Click(false); }); });
  Place(left, top, width, height);
}

void TUpDown::SetAssociate(TEdit* edit) {
  associate_ = edit;
  // The arrows are named after the edit's name when the form is shown.
  static_cast<QWidget*>(native_)->setProperty(
      "veltoAssociate",
      QVariant::fromValue<QObject*>(edit ? static_cast<QWidget*>(edit->Native()) : nullptr));
  // The edit takes the current position at once, replacing whatever text it had. From here on
  // Position reads the number back from it.
  if (associate_) associate_->SetText(std::to_string(position_));
}

void TUpDown::SetRange(int min, int max) {
  min_ = min;
  max_ = max;
  // Clamps the stored position into the new range and writes it to the edit: position 5 with a
  // range of 10 to 20 becomes 10. std::clamp requires min not to exceed max.
  SetPosition(position_);
}

int TUpDown::Position() const {
  if (!associate_) return position_;
  // The edit holds the number; read it back as the control does.
  bool ok = false;
  const int v = QStr(associate_->Text()).trimmed().toInt(&ok);
  // The number typed by the operator counts, within the range: with 0 to 10, "15" reads as 10.
  // Text that is not a number gives the position last set.
  return ok ? std::clamp(v, min_, max_) : position_;
}

void TUpDown::SetPosition(int position) {
  position_ = std::clamp(position, min_, max_);
  if (associate_) associate_->SetText(std::to_string(position_));
}

void TUpDown::Click(bool up) {
  // Steps from the number shown, so after typing 7 the up arrow gives 8. At the end of the range
  // SetPosition clamps the step away, and OnClick runs all the same.
  SetPosition(Position() + (up ? 1 : -1));
  if (OnClick) OnClick();
}

// ---- TCheckBox ------------------------------------------------------------

TCheckBox::TCheckBox(TControl* parent, const std::string& name, int left, int top, int width,
                     int height, const std::string& caption)
    : TControl(parent, name, new QCheckBox(QStr(caption), ParentWidget(parent))) {
  // Every change the operator makes (click, Space, an accessibility tool's toggle)
  // runs the handler once; a change made by SetChecked runs it there.
  QObject::connect(As<QCheckBox>(native_), &QCheckBox::toggled, [this] {
    // While SetChecked is changing the box this stays silent; otherwise the handler would run
    // twice for one change.
    if (!setting_) Application->Guard(OnClick);
  });
  Place(left, top, width, height);
  SetAccessibleName(caption);
}

bool TCheckBox::Checked() const { return As<QCheckBox>(native_)->isChecked(); }

void TCheckBox::SetChecked(bool checked) {
  auto* box = As<QCheckBox>(native_);
  // Leaving here keeps OnClick to real changes and is what lets two boxes that set each other come
  // to rest.
  if (box->isChecked() == checked) return;
  setting_ = true;
  box->setChecked(checked);
  setting_ = false;
  if (OnClick) OnClick();
}

std::string TCheckBox::Caption() const { return StdStr(As<QCheckBox>(native_)->text()); }

// Goes through SetChecked, which suppresses the signal's call and runs OnClick itself, so the
// handler runs once.
void TCheckBox::Click() { SetChecked(!Checked()); }

// ---- TRadioGroup ----------------------------------------------------------

TRadioGroup::TRadioGroup(TControl* parent, const std::string& name, int left, int top, int width,
                         int height, const std::string& caption,
                         const std::vector<std::string>& items, int columns)
    : TControl(parent, name, new QGroupBox(QStr(caption), ParentWidget(parent))), items_(items) {
  auto* box = As<QGroupBox>(native_);
  auto* grid = new QGridLayout(box);
  // Short groups (one row under the caption) must still show their buttons.
  grid->setContentsMargins(8, height < 48 ? 0 : 4, 8, height < 48 ? 0 : 4);
  grid->setSpacing(0);
  const int cols = std::max(1, columns);
  // Rounds up so that all items fit: 5 items in 2 columns give (5 + 1) / 2 = 3 rows. Zero or
  // negative column counts were raised to 1 above.
  const int rows = (static_cast<int>(items_.size()) + cols - 1) / cols;
  for (int i = 0; i < static_cast<int>(items_.size()); ++i) {
    auto* b = new QRadioButton(QStr(items_[i]), box);
    b->setAccessibleName(StripMnemonic(QStr(items_[i])));
    // Items run down a column before the next one starts: with 3 rows, item 3 goes to row 0 of
    // column 1. With no items rows is 0, but the loop does not run, so nothing is divided by it.
    grid->addWidget(b, i % rows, i / rows);
    buttons_.push_back(b);
    // An item that becomes selected, by a click, the arrow keys or an accessibility
    // tool's action, selects it in the group.
    QObject::connect(b, &QRadioButton::toggled, [this, i](bool on) {
      // The button that loses the selection also emits toggled, with on false, and is ignored.
      // While showing_ is set the changes come from ShowIndex and must not lead back into Click.
      if (on && !showing_) Application->Guard([this, i] { Click(i); });
    });
  }
  Place(left, top, width, height);
  SetAccessibleName(caption);
}

void TRadioGroup::ShowIndex() {
  // The items are exclusive for the operator; the index alone decides here, and may
  // select none (an exclusive item cannot be unchecked).
  showing_ = true;
  for (void* b : buttons_) As<QRadioButton>(b)->setAutoExclusive(false);
  for (int i = 0; i < static_cast<int>(buttons_.size()); ++i) {
    // With index_ at -1 no button matches and all are cleared, which works because exclusivity is
    // off during this loop.
    As<QRadioButton>(buttons_[i])->setChecked(i == index_);
  }
  for (void* b : buttons_) As<QRadioButton>(b)->setAutoExclusive(true);
  showing_ = false;
}

void TRadioGroup::SetItemIndex(int index) {
  // With 3 items, 7 becomes 2 and -5 becomes -1, the value for no selection. An empty group has -1
  // as both limits.
  index = std::clamp(index, -1, Count() - 1);
  if (index == index_) return;
  // Stored before ShowIndex, which draws from it, and before OnClick, so the handler already reads
  // the new index.
  index_ = index;
  ShowIndex();
  if (OnClick) OnClick();
}

void TRadioGroup::Click(int index) {
  if (index == index_) {
    ShowIndex();  // a click on the selected item changes nothing
    return;
  }
  // When this comes from a button's signal the button is already checked; ShowIndex then sets the
  // same state under showing_, so no second call follows.
  SetItemIndex(index);
}

std::string TRadioGroup::Caption() const { return StdStr(As<QGroupBox>(native_)->title()); }

// ---- TComboBox ------------------------------------------------------------

TComboBox::TComboBox(TControl* parent, const std::string& name, int left, int top, int width,
                     int height, TComboStyle style)
    : TControl(parent, name, new QComboBox(ParentWidget(parent))) {
  auto* c = As<QComboBox>(native_);
  c->setEditable(style == csDropDown);
  // Text typed and confirmed with Enter stays in the edit and does not join the list.
  c->setInsertPolicy(QComboBox::NoInsert);
  c->installEventFilter(new FocusFilter(c, [this] {
    if (OnEnter) OnEnter();
  }));
  // In an editable combo box the inner edit receives the keyboard focus, so it needs a filter too.
  // That edit exists only after setEditable, which is why the filters are installed below it.
  if (c->lineEdit()) c->lineEdit()->installEventFilter(new FocusFilter(c, [this] {
    if (OnEnter) OnEnter();
  }));
  // Qt emits activated for the operator's choice, not for setCurrentIndex. SetItemIndex therefore
  // runs no handler, while Choose runs it explicitly.
  QObject::connect(c, &QComboBox::activated, [this] { Application->Guard(OnClick); });
  Place(left, top, width, height);
}

std::string TComboBox::Text() const { return StdStr(As<QComboBox>(native_)->currentText()); }
void TComboBox::SetText(const std::string& text) {
  auto* c = As<QComboBox>(native_);
  // A list without an edit ignores the call; its text changes by selecting an item.
  if (c->isEditable()) c->setEditText(QStr(text));
}
void TComboBox::Clear() {
  auto* c = As<QComboBox>(native_);
  // Clearing the items also empties the edit, so text already entered is saved and put back.
  // Without an edit there is nothing to restore.
  const QString text = c->currentText();
  c->clear();
  if (c->isEditable()) c->setEditText(text);
}
void TComboBox::Add(const std::string& item) {
  auto* c = As<QComboBox>(native_);
  // The first item added to an empty combo box is selected by Qt, which would replace what the
  // edit holds.
  const QString text = c->currentText();
  c->addItem(QStr(item));
  if (c->isEditable()) c->setEditText(text);  // adding never changes the shown text
}
int TComboBox::Count() const { return As<QComboBox>(native_)->count(); }
std::string TComboBox::Item(int index) const {
  return StdStr(As<QComboBox>(native_)->itemText(index));
}
int TComboBox::ItemIndex() const { return As<QComboBox>(native_)->currentIndex(); }
void TComboBox::SetItemIndex(int index) { As<QComboBox>(native_)->setCurrentIndex(index); }
void TComboBox::Choose(int index) {
  // Acts like a choice by the operator: OnClick runs even when the index was already the current
  // one.
  SetItemIndex(index);
  if (OnClick) OnClick();
}
void TComboBox::Enter() {
  if (OnEnter) OnEnter();
}

// ---- TListBox -------------------------------------------------------------

namespace {
// Gives every item of a list the same height.
class ItemHeightDelegate : public QStyledItemDelegate {
 public:
  ItemHeightDelegate(QObject* parent, int height) : QStyledItemDelegate(parent), height_(height) {}
  int height_;

 protected:
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    // The width still comes from the item's content; just the height is replaced by the fixed one.
    return QSize(QStyledItemDelegate::sizeHint(option, index).width(), height_);
  }
};
}  // namespace

TListBox::TListBox(TControl* parent, const std::string& name, int left, int top, int width,
                   int height)
    : TControl(parent, name, new QListWidget(ParentWidget(parent))) {
  Place(left, top, width, height);
}
void TListBox::SetBorderStyle(TBorderStyle style) {
  // A list has two looks, framed or not. All styles other than bsNoBorder give the frame, and
  // BorderStyle reads them back as bsSingle.
  As<QListWidget>(native_)->setFrameShape(style == bsNoBorder ? QFrame::NoFrame
                                                               : QFrame::StyledPanel);
}
TBorderStyle TListBox::BorderStyle() const {
  return As<QListWidget>(native_)->frameShape() == QFrame::NoFrame ? bsNoBorder : bsSingle;
}
void TListBox::SetItemHeight(int height) {
  auto* list = As<QListWidget>(native_);
  // Fetched before the replacement, because a view does not own its delegate and would leave the
  // old one alive.
  QAbstractItemDelegate* old = list->itemDelegate();
  if (height > 0) {
    list->setItemDelegate(new ItemHeightDelegate(list, height));
    list->setUniformItemSizes(true);
  } else {
    list->setItemDelegate(new QStyledItemDelegate(list));
    list->setUniformItemSizes(false);
  }
  // Deletes the old delegate if it is a child of this list, and waits for the event loop to do so,
  // since the view may still be using it. Repeated calls thus do not pile up delegates.
  if (old && old->parent() == list) old->deleteLater();
}
int TListBox::ItemHeight() const {
  // The cast fails for the ordinary delegate, so 0 stands for natural heights, matching what
  // SetItemHeight accepts to restore them.
  auto* d = dynamic_cast<ItemHeightDelegate*>(As<QListWidget>(native_)->itemDelegate());
  return d ? d->height_ : 0;
}
void TListBox::Insert(int index, const std::string& line) {
  As<QListWidget>(native_)->insertItem(index, QStr(line));
}
void TListBox::Add(const std::string& line) { As<QListWidget>(native_)->addItem(QStr(line)); }
void TListBox::Clear() { As<QListWidget>(native_)->clear(); }
int TListBox::Count() const { return As<QListWidget>(native_)->count(); }
std::string TListBox::Line(int index) const {
  auto* item = As<QListWidget>(native_)->item(index);
  // An index outside the list has no item and gives an empty string, the same as an empty line.
  return item ? StdStr(item->text()) : std::string();
}
std::vector<std::string> TListBox::Lines() const {
  std::vector<std::string> out;
  for (int i = 0; i < Count(); ++i) out.push_back(Line(i));
  return out;
}

// ---- TMemo ----------------------------------------------------------------

TMemo::TMemo(TControl* parent, const std::string& name, int left, int top, int width, int height)
    : TControl(parent, name, new QTextEdit(ParentWidget(parent))) {
  // Pasted text loses its formatting, so the memo's content stays plain lines.
  As<QTextEdit>(native_)->setAcceptRichText(false);
  Place(left, top, width, height);
}
void TMemo::SetLines(const std::vector<std::string>& lines) {
  auto* m = As<QTextEdit>(native_);
  // Alignment belongs to the paragraphs, which clear removes. It is therefore kept in a property
  // and applied again to each line as it is appended.
  const Qt::Alignment a = m->property("veltoAlign").isValid()
                              ? Qt::Alignment(m->property("veltoAlign").toInt())
                              : Qt::AlignLeft;
  m->clear();
  for (const auto& line : lines) {
    m->append(QStr(line));
    m->setAlignment(a);
  }
}
std::vector<std::string> TMemo::Lines() const {
  std::vector<std::string> out;
  // An empty memo gives one empty line, not an empty list, because splitting an empty text yields
  // a single part.
  for (const QString& l : As<QTextEdit>(native_)->toPlainText().split('\n')) out.push_back(StdStr(l));
  return out;
}
void TMemo::SetReadOnly(bool read_only) { As<QTextEdit>(native_)->setReadOnly(read_only); }
void TMemo::SetAlignment(TAlignment alignment) {
  const Qt::Alignment a = alignment == taCenter ? Qt::AlignHCenter
                          : alignment == taRightJustify ? Qt::AlignRight
                                                        : Qt::AlignLeft;
  As<QTextEdit>(native_)->setProperty("veltoAlign", static_cast<int>(a));
  // Writing the same lines again applies the new alignment to them. The property has to be set
  // first, since SetLines reads it.
  SetLines(Lines());
}

// ---- TStringGrid ----------------------------------------------------------

namespace {

// One strip of a grid's fixed cells, laid over the grid's own: the fixed rows
// (following the grid sideways), the fixed columns (following it up and down) or
// the corner where both meet. It shows the grid's own cells, so the texts have
// one home; clicks on it are fixed-cell clicks.
class FixedCellsView : public QTableView {
 public:
  FixedCellsView(QTableView* grid, bool rows, bool cols)
      : QTableView(grid), grid_(grid), rows_(rows), cols_(cols) {
    // The strip is a second view of the same model, so a text set in the grid appears here without
    // copying.
    setModel(grid->model());
    horizontalHeader()->hide();
    verticalHeader()->hide();
    // Rows as low as 4 pixels are allowed, as in the grid itself. With a larger minimum here,
    // strip rows could end up taller than the rows they cover.
    verticalHeader()->setMinimumSectionSize(4);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Follow copies raw scroll bar values, which count pixels or cells depending on the mode, so
    // both views must use the same one.
    setHorizontalScrollMode(grid->horizontalScrollMode());
    setVerticalScrollMode(grid->verticalScrollMode());
    setSelectionMode(NoSelection);
    setEditTriggers(NoEditTriggers);
    setFocusPolicy(Qt::NoFocus);
    setAutoScroll(false);
  }
  bool OnlyFixedRows() const { return rows_; }
  bool OnlyFixedCols() const { return cols_; }
  // The fixed rows follow the grid's columns, the fixed columns its rows.
  void Follow() {
    // The strip of fixed rows has cols_ false and so moves sideways; the one of fixed columns
    // moves up and down. The corner has both flags set and does not move.
    if (!cols_) horizontalScrollBar()->setValue(grid_->horizontalScrollBar()->value());
    if (!rows_) verticalScrollBar()->setValue(grid_->verticalScrollBar()->value());
  }

 protected:
  void updateGeometries() override {
    // The base class works out the scroll ranges first. A value set before that would be cut to
    // the old range and leave the strip out of step.
    QTableView::updateGeometries();
    Follow();
  }
  // Turning the wheel over a fixed cell scrolls the grid, whose bars then bring the strips along.
  void wheelEvent(QWheelEvent* e) override { QApplication::sendEvent(grid_->viewport(), e); }

 private:
  QTableView* grid_;
  bool rows_, cols_;  // shows only the fixed rows, only the fixed columns
};

// The strips that show the fixed cells lie over the grid's viewport. Where fixed
// cells lead, the grid scrolls by pixels under them (by whole cells it would hide
// the cell under the strip); elsewhere by whole cells.
class GridTable : public QTableWidget {
 public:
  GridTable(QWidget* parent, int fixed_cols, int fixed_rows)
      : QTableWidget(parent), fixed_cols_(fixed_cols), fixed_rows_(fixed_rows) {
    setHorizontalScrollMode(fixed_cols_ > 0 ? ScrollPerPixel : ScrollPerItem);
    setVerticalScrollMode(fixed_rows_ > 0 ? ScrollPerPixel : ScrollPerItem);
    // A strip is made just for the fixed parts present: one fixed row and no fixed column give a
    // single strip, and both together give three. The corner is created last so that PlaceStrips
    // raises it over the others.
    if (fixed_rows_ > 0) strips_.push_back(new FixedCellsView(this, true, false));
    if (fixed_cols_ > 0) strips_.push_back(new FixedCellsView(this, false, true));
    if (fixed_rows_ > 0 && fixed_cols_ > 0) strips_.push_back(new FixedCellsView(this, true, true));
    for (FixedCellsView* strip : strips_) {
      QObject::connect(strip, &QAbstractItemView::clicked, [this](const QModelIndex& index) {
        if (fixed_clicked) fixed_clicked(index.column(), index.row());
      });
    }
    // The strips have headers of their own, so a size changed in the grid must be passed on. The
    // fixed part may have grown as well, hence the new placement.
    QObject::connect(horizontalHeader(), &QHeaderView::sectionResized, [this](int col, int, int w) {
      for (FixedCellsView* strip : strips_) strip->setColumnWidth(col, w);
      PlaceStrips();
    });
    QObject::connect(verticalHeader(), &QHeaderView::sectionResized, [this](int row, int, int h) {
      for (FixedCellsView* strip : strips_) strip->setRowHeight(row, h);
      PlaceStrips();
    });
    auto follow = [this] {
      for (FixedCellsView* strip : strips_) strip->Follow();
    };
    QObject::connect(horizontalScrollBar(), &QScrollBar::valueChanged, follow);
    QObject::connect(verticalScrollBar(), &QScrollBar::valueChanged, follow);
  }

  std::function<void(int col, int row)> fixed_clicked;

  // After rows or columns were added: the strips take their sizes and show only
  // their own cells.
  void SyncStrips() {
    for (FixedCellsView* strip : strips_) {
      for (int c = 0; c < columnCount(); ++c) {
        strip->setColumnWidth(c, columnWidth(c));
        // With one fixed column, the strips for fixed columns hide column 1 and those after it.
        // The strip for fixed rows keeps all columns, because it scrolls along with them.
        strip->setColumnHidden(c, strip->OnlyFixedCols() && c >= fixed_cols_);
      }
      for (int r = 0; r < rowCount(); ++r) {
        strip->setRowHeight(r, rowHeight(r));
        strip->setRowHidden(r, strip->OnlyFixedRows() && r >= fixed_rows_);
      }
    }
    PlaceStrips();
  }

 protected:
  void updateGeometries() override {
    QTableWidget::updateGeometries();
    PlaceStrips();
  }

  // A cell brought into view comes out from under the fixed cells; the fixed rows
  // and columns themselves never scroll.
  void scrollTo(const QModelIndex& index, ScrollHint hint) override {
    if (!index.isValid()) return;
    QScrollBar* h = horizontalScrollBar();
    QScrollBar* v = verticalScrollBar();
    // Remembered before the base class scrolls, so that the movement can be undone in a direction
    // where the cell is fixed.
    const int h_before = h->value(), v_before = v->value();
    QTableWidget::scrollTo(index, hint);
    // Taken after the scrolling, in viewport coordinates, where the strips cover the first
    // FixedWidth by FixedHeight pixels.
    const QRect cell = visualRect(index);
    if (index.column() < fixed_cols_) {
      h->setValue(h_before);
    } else if (cell.left() < FixedWidth()) {
      // With 60 pixels of fixed columns and a cell whose left edge is at 20, the bar goes back by
      // 40 and the cell starts at 60. This needs the pixel scrolling that fixed columns switch on.
      h->setValue(h->value() - (FixedWidth() - cell.left()));
    }
    if (index.row() < fixed_rows_) {
      v->setValue(v_before);
    } else if (cell.top() < FixedHeight()) {
      v->setValue(v->value() - (FixedHeight() - cell.top()));
    }
  }

  // The keyboard moves among the cells that scroll.
  QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override {
    const QModelIndex next = QTableWidget::moveCursor(action, modifiers);
    if (!next.isValid()) return next;
    // A move into the fixed cells is pushed back out: with one fixed row, Up from row 1 leads to
    // row 0 and is raised to 1 again.
    const int row = std::max(next.row(), fixed_rows_), col = std::max(next.column(), fixed_cols_);
    // If the grid has nothing but fixed cells in that direction, the current cell stays as it is.
    if (row >= rowCount() || col >= columnCount()) return currentIndex();
    return model()->index(row, col);
  }

 private:
  int FixedWidth() const {
    int w = 0;
    // The second limit matters while the table holds fewer columns than are fixed, as during
    // construction, before Rebuild sets the counts.
    for (int c = 0; c < fixed_cols_ && c < columnCount(); ++c) w += columnWidth(c);
    return w;
  }
  int FixedHeight() const {
    int h = 0;
    for (int r = 0; r < fixed_rows_ && r < rowCount(); ++r) h += rowHeight(r);
    return h;
  }
  void PlaceStrips() {
    const QRect area = viewport()->geometry();
    // In a very small grid the fixed cells may be larger than the viewport; the limit keeps the
    // strips from covering the frame and the scroll bars.
    const int w = std::min(FixedWidth(), area.width());
    const int h = std::min(FixedHeight(), area.height());
    for (FixedCellsView* strip : strips_) {
      strip->setGeometry(area.x(), area.y(), strip->OnlyFixedCols() ? w : area.width(),
                         strip->OnlyFixedRows() ? h : area.height());
      strip->raise();
      strip->Follow();
    }
  }

  int fixed_cols_, fixed_rows_;
  std::vector<FixedCellsView*> strips_;  // the fixed rows, columns, corner: the last on top
};

}  // namespace

TStringGrid::TStringGrid(TControl* parent, const std::string& name, int left, int top, int width,
                         int height, int col_count, int row_count, int fixed_cols, int fixed_rows)
    : TControl(parent, name, new GridTable(ParentWidget(parent), fixed_cols, fixed_rows)),
      cols_(col_count),
      rows_(row_count),
      fixed_cols_(fixed_cols),
      fixed_rows_(fixed_rows) {
  auto* t = As<GridTable>(native_);
  t->horizontalHeader()->hide();
  t->verticalHeader()->hide();
  t->setEditTriggers(QAbstractItemView::NoEditTriggers);
  t->setSelectionMode(QAbstractItemView::SingleSelection);
  t->setSelectionBehavior(QAbstractItemView::SelectItems);
  t->verticalHeader()->setMinimumSectionSize(4);
  // Fixed cells take no selection: a click on them selects nothing and runs only
  // OnFixedCellClick. The strips over them take those clicks.
  QObject::connect(t, &QTableWidget::cellClicked, [this](int row, int col) {
    if (row < fixed_rows_ || col < fixed_cols_) return;
    Application->Guard(OnClick);
  });
  // The strips report column before row, the order OnFixedCellClick takes, while Qt's cellClicked
  // gives the row first.
  t->fixed_clicked = [this](int col, int row) {
    Application->Guard([this, col, row] {
      if (OnFixedCellClick) OnFixedCellClick(col, row);
    });
  };
  Rebuild();
  Place(left, top, width, height);
}

void TStringGrid::Rebuild() {
  auto* t = As<QTableWidget>(native_);
  // The old counts are read before the table changes size; they separate cells and sizes to be
  // kept from those to be set up.
  const int old_rows = t->rowCount(), old_cols = t->columnCount();
  t->setColumnCount(cols_);
  t->setRowCount(rows_);
  const QColor fixed = QApplication::palette().color(QPalette::Button);
  for (int r = 0; r < rows_; ++r) {
    for (int c = 0; c < cols_; ++c) {
      // Existing cells keep their text and flags, so changing a count does not empty the grid.
      // Cells cut off by a smaller count are deleted by Qt and come back blank.
      if (r < old_rows && c < old_cols && t->item(r, c)) continue;
      auto* item = new QTableWidgetItem;
      if (r < fixed_rows_ || c < fixed_cols_) {
        item->setBackground(fixed);
        // Enabled but not selectable: the text is drawn normally, but the cell cannot become part
        // of the selection.
        item->setFlags(Qt::ItemIsEnabled);
      } else {
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
      }
      t->setItem(r, c, item);
    }
  }
  // Default sizes go to new columns and rows alone, so widths set through SetColWidth survive a
  // change of the count.
  for (int c = old_cols; c < cols_; ++c) t->setColumnWidth(c, default_col_width_);
  for (int r = old_rows; r < rows_; ++r) t->setRowHeight(r, default_row_height_);
  // Has to come last: the strips copy the final sizes and hide the cells that are not theirs,
  // including those just added.
  As<GridTable>(native_)->SyncStrips();
}

void TStringGrid::SetColCount(int count) {
  // At least one column remains, whatever count is asked for.
  cols_ = std::max(count, 1);
  Rebuild();
}
void TStringGrid::SetRowCount(int count) {
  rows_ = std::max(count, 1);
  Rebuild();
}
std::string TStringGrid::Cells(int col, int row) const {
  auto* item = As<QTableWidget>(native_)->item(row, col);
  return item ? StdStr(item->text()) : std::string();
}
void TStringGrid::SetCell(int col, int row, const std::string& text) {
  auto* item = As<QTableWidget>(native_)->item(row, col);
  // A position outside the grid has no item and is ignored; Cells answers the same case with an
  // empty string.
  if (!item) return;
  const QString q = QStr(text);
  if (item->text() != q) item->setText(q);
}
void TStringGrid::SetDefaultColWidth(int width) {
  default_col_width_ = width;
  // Overwrites widths set for single columns as well. The stored default serves columns that
  // Rebuild adds later.
  for (int c = 0; c < cols_; ++c) As<QTableWidget>(native_)->setColumnWidth(c, width);
}
void TStringGrid::SetColWidth(int col, int width) {
  As<QTableWidget>(native_)->setColumnWidth(col, width);
}
int TStringGrid::ColWidth(int col) const { return As<QTableWidget>(native_)->columnWidth(col); }
void TStringGrid::SetDefaultRowHeight(int height) {
  default_row_height_ = height;
  for (int r = 0; r < rows_; ++r) As<QTableWidget>(native_)->setRowHeight(r, height);
}
void TStringGrid::SetScrollBars(TScrollStyle style) {
  auto* t = As<QTableWidget>(native_);
  // A direction not named in the style has its bar hidden, though the view can still scroll that
  // way, for example by keyboard.
  const bool h = style == ssHorizontal || style == ssBoth;
  const bool v = style == ssVertical || style == ssBoth;
  t->setHorizontalScrollBarPolicy(h ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
  t->setVerticalScrollBarPolicy(v ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
}
int TStringGrid::Col() const { return As<QTableWidget>(native_)->currentColumn(); }
int TStringGrid::Row() const { return As<QTableWidget>(native_)->currentRow(); }
void TStringGrid::Select(int col, int row) {
  // Follows the path of a real click: a fixed cell runs its own handler and leaves the current
  // cell alone, while another cell becomes current before OnClick runs.
  if (row < fixed_rows_ || col < fixed_cols_) {
    if (OnFixedCellClick) OnFixedCellClick(col, row);
    return;
  }
  As<QTableWidget>(native_)->setCurrentCell(row, col);
  if (OnClick) OnClick();
}

// ---- TBitBtn --------------------------------------------------------------

namespace {
struct KindInfo {
  int result;
  QStyle::StandardPixmap icon;
};
KindInfo InfoOf(TBitBtnKind kind) {
  switch (kind) {
    case bkOK: return {mrOk, QStyle::SP_DialogOkButton};
    case bkCancel: return {mrCancel, QStyle::SP_DialogCancelButton};
    case bkYes: return {mrYes, QStyle::SP_DialogYesButton};
    case bkNo: return {mrNo, QStyle::SP_DialogNoButton};
    // Closing is not expressed as a result: Click recognises bkClose itself and calls Close on the
    // form.
    case bkClose: return {mrNone, QStyle::SP_DialogCloseButton};
    case bkAbort: return {mrAbort, QStyle::SP_DialogDiscardButton};
    case bkRetry: return {mrRetry, QStyle::SP_BrowserReload};
    case bkHelp: return {mrNone, QStyle::SP_DialogHelpButton};
    default: return {mrNone, QStyle::SP_CustomBase};
  }
}
}  // namespace

TBitBtn::TBitBtn(TControl* parent, const std::string& name, int left, int top, int width,
                 int height, const std::string& caption, TBitBtnKind kind)
    : TControl(parent, name, new QPushButton(QStr(caption), ParentWidget(parent))), kind_(kind) {
  auto* b = As<QPushButton>(native_);
  const KindInfo info = InfoOf(kind);
  modal_result_ = info.result;
  // The picture comes from the button's own style, so it follows the look of the platform.
  if (info.icon != QStyle::SP_CustomBase) b->setIcon(b->style()->standardIcon(info.icon));
  b->setAutoDefault(false);
  QObject::connect(b, &QPushButton::clicked, [this] { Application->Guard([this] { Click(); }); });
  Place(left, top, width, height);
  SetAccessibleName(caption);
}

std::string TBitBtn::Caption() const { return StdStr(As<QPushButton>(native_)->text()); }
void TBitBtn::SetCaption(const std::string& caption) {
  As<QPushButton>(native_)->setText(QStr(caption));
  SetAccessibleName(caption);
}
void TBitBtn::SetDefault(bool is_default) {
  // The form has one slot for its default button, so the button set last holds it. The native flag
  // below lets Qt draw the button as the default.
  if (TForm* f = OwnerForm()) f->DefaultButton = is_default ? this : nullptr;
  As<QPushButton>(native_)->setDefault(is_default);
}
void TBitBtn::SetCancel(bool is_cancel) {
  // QPushButton has no counterpart for Escape, so the choice is recorded on the form alone.
  if (TForm* f = OwnerForm()) f->CancelButton = is_cancel ? this : nullptr;
}

void TBitBtn::Click() {
  TForm* form = OwnerForm();
  if (kind_ == bkClose && !OnClick) {
    if (form) form->Close();
    return;
  }
  // The form takes the button's modal result before the handler runs.
  if (form && modal_result_ != mrNone) form->SetModalResult(modal_result_);
  if (OnClick) OnClick();
}

// ---- TProgressBar, TPanel, TGroupBox, TBevel -------------------------------

TProgressBar::TProgressBar(TControl* parent, const std::string& name, int left, int top,
                           int width, int height)
    : TControl(parent, name, new QProgressBar(ParentWidget(parent))) {
  As<QProgressBar>(native_)->setTextVisible(false);
  As<QProgressBar>(native_)->setRange(0, 100);
  // A new QProgressBar starts below its minimum, at -1, and Position would report that until the
  // first change.
  As<QProgressBar>(native_)->setValue(0);
  Place(left, top, width, height);
}
// Qt resets the bar when its value falls outside the new range, and shows a busy display when both
// limits are 0.
void TProgressBar::SetRange(int min, int max) { As<QProgressBar>(native_)->setRange(min, max); }
int TProgressBar::Min() const { return As<QProgressBar>(native_)->minimum(); }
int TProgressBar::Max() const { return As<QProgressBar>(native_)->maximum(); }
int TProgressBar::Position() const { return As<QProgressBar>(native_)->value(); }
void TProgressBar::SetPosition(int position) {
  auto* p = As<QProgressBar>(native_);
  // QProgressBar ignores a value outside its range, so without the clamp 130 on a scale of 0 to
  // 100 would leave the bar where it was; now it shows 100.
  p->setValue(std::clamp(position, p->minimum(), p->maximum()));
}

TPanel::TPanel(TControl* parent, const std::string& name, int left, int top, int width,
               int height, const std::string& caption)
    : TControl(parent, name, new QFrame(ParentWidget(parent))) {
  auto* f = As<QFrame>(native_);
  f->setFrameShape(QFrame::Panel);
  f->setFrameShadow(QFrame::Raised);
  Place(left, top, width, height);
  // Comes after Place, because the caption's label takes its size from the frame as it is at that
  // moment.
  SetCaption(caption);
}
std::string TPanel::Caption() const {
  auto* label = As<QFrame>(native_)->findChild<QLabel*>("veltoPanelCaption");
  return label ? StdStr(label->text()) : std::string();
}
// The caption's label exists only while there is a caption, so that assistive tools
// meet no empty label.
void TPanel::SetCaption(const std::string& caption) {
  auto* f = As<QFrame>(native_);
  auto* label = f->findChild<QLabel*>("veltoPanelCaption");
  if (caption.empty()) {
    // The label may be null here, when there was no caption before; deleting null does nothing.
    // Deleting a child also removes it from the frame.
    delete label;
  } else {
    if (!label) {
      label = new QLabel(f);
      label->setObjectName("veltoPanelCaption");
      label->setAlignment(Qt::AlignCenter);
      label->setGeometry(0, 0, f->width(), f->height());
      // The label covers the whole panel, so without this it would take the mouse events meant for
      // the panel.
      label->setAttribute(Qt::WA_TransparentForMouseEvents);
      label->lower();  // beneath the controls on the panel
      // A child created after its parent became visible stays hidden until it is shown explicitly.
      label->show();
    }
    label->setText(QStr(caption));
  }
  SetAccessibleName(caption);
}
// A negative width counts as no bevel.
void TPanel::SetBevelWidth(int width) { As<QFrame>(native_)->setLineWidth(std::max(width, 0)); }
int TPanel::BevelWidth() const { return As<QFrame>(native_)->lineWidth(); }

TGroupBox::TGroupBox(TControl* parent, const std::string& name, int left, int top, int width,
                     int height, const std::string& caption)
    : TControl(parent, name, new QGroupBox(QStr(caption), ParentWidget(parent))) {
  Place(left, top, width, height);
  SetAccessibleName(caption);
}
std::string TGroupBox::Caption() const { return StdStr(As<QGroupBox>(native_)->title()); }

TBevel::TBevel(TControl* parent, const std::string& name, int left, int top, int width,
               int height, TBevelShape shape)
    : TControl(parent, name, new QFrame(ParentWidget(parent))) {
  auto* f = As<QFrame>(native_);
  // The box and frame shapes draw a closed rectangle; the other shapes draw a horizontal line.
  f->setFrameShape(shape == bsBox || shape == bsFrame ? QFrame::Box : QFrame::HLine);
  f->setFrameShadow(QFrame::Sunken);
  // A bevel is decoration and may lie over other controls, so clicks pass through it to whatever
  // is beneath.
  f->setAttribute(Qt::WA_TransparentForMouseEvents);
  Place(left, top, width, height);
}
