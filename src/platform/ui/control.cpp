/*
 * Gives controls their shared behaviour by reading and writing the wrapped widget. Colour and
 * alignment are kept in fields; the tab place, the font size in points and the hint are kept as
 * dynamic properties on the widget, where form.cpp can read the tab place without knowing the
 * control. Code that needs form-wide settings climbs the parent chain with OwnerForm().
 */
#include "platform/ui/control.h"

#include <QAbstractScrollArea>
#include <QComboBox>
#include <QEvent>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
#include <QToolButton>
#include <QVariant>
#include <QWidget>

#include "platform/ui/application.h"
#include "platform/ui/form.h"
#include "platform/ui/qt_support.h"

TControl::TControl(TControl* parent, const std::string& name, QWidget* native, TTabOrder tab_order)
    : parent_(parent), name_(name), native_(native) {
  if (!native_) return;
  native_->setObjectName(QStr(name));
  QWidget* area = native_->parentWidget();
  if (!area) return;
  // The form walks its controls in this order when Tab moves the focus (form.cpp).
  int order = tab_order.value;
  // A control without a number takes the count of siblings that already have a place: beside two
  // numbered controls and one plain Qt child it gets 2. The new widget is already among the
  // children, so it is left out of the count.
  if (order < 0) {
    order = 0;
    for (QObject* o : area->children()) {
      if (o != native_ && o->property(kTabOrderProperty).isValid()) ++order;
    }
  }
  native_->setProperty(kTabOrderProperty, order);
}

TControl::~TControl() {
  // Child widgets die with their parent widget; only top-level widgets are freed here.
  if (native_ && !native_->parentWidget()) delete native_;
}

// Climbs to the control without a parent and returns it if it is a form; a chain that ends in
// anything else gives null, which callers must check.
TForm* TControl::OwnerForm() {
  TControl* c = this;
  while (c->parent_) c = c->parent_;
  return dynamic_cast<TForm*>(c);
}

// A width or height of zero or less drops both numbers and sizes the widget to its content, so the
// content must be set before this call.
void TControl::Place(int left, int top, int width, int height) {
  auto* w = native_;
  if (width > 0 && height > 0) {
    w->setGeometry(left, top, width, height);
  } else {
    w->move(left, top);
    w->adjustSize();
  }
  // Qt keeps a child hidden when it is added to a parent already on the screen, so it is shown
  // here; a form has no parent and waits for Show().
  if (parent_) w->show();
}

void TControl::SetAccessibleName(const std::string& text) {
  native_->setAccessibleName(StripMnemonic(QStr(text)));
}

void TControl::SetAccessibleDescription(const std::string& text) {
  native_->setAccessibleDescription(QStr(text));
}

int TControl::Left() const { return native_->x(); }
int TControl::Top() const { return native_->y(); }
// A form's size is its outer size, with the frame (see form.cpp).
int TControl::Width() const {
  auto* w = native_;
  // Qt's width() leaves out the window frame, so a form adds it: 392 inside with the 8 pixel
  // default frame gives 400.
  return w->isWindow() ? w->width() + FormFrame(w).width() : w->width();
}
int TControl::Height() const {
  auto* w = native_;
  return w->isWindow() ? w->height() + FormFrame(w).height() : w->height();
}
bool TControl::Visible() const { return native_->isVisible(); }
void TControl::SetVisible(bool visible) { native_->setVisible(visible); }
bool TControl::Enabled() const { return native_->isEnabled(); }
void TControl::SetEnabled(bool enabled) { native_->setEnabled(enabled); }
void TControl::SetFocus() { native_->setFocus(Qt::OtherFocusReason); }

void TControl::SetFont(const TFont& font) {
  auto* w = native_;
  w->setFont(ToQFont(font));
  // The size in points is kept apart because a font sized in pixels reports a pointSize() of -1;
  // Font() reads this property first.
  w->setProperty(kFontSizeProperty, PointSizeOf(font));
  if (TForm* form = OwnerForm(); form && !form->Scaled()) ApplyFontDensity(w, true);
  QPalette pal = w->palette();
  const QColor c = ToQColor(font.Color);
  // Widgets draw their text with different palette roles, so all three are set; Font() reads the
  // colour back from WindowText.
  pal.setColor(QPalette::WindowText, c);
  pal.setColor(QPalette::ButtonText, c);
  pal.setColor(QPalette::Text, c);
  w->setPalette(pal);
}

TFont TControl::Font() const {
  auto* w = native_;
  TFont f;
  f.Name = StdStr(w->font().family());
  const QVariant size = w->property(kFontSizeProperty);
  f.Size = size.isValid() ? size.toInt() : w->font().pointSize();
  const QColor c = w->palette().color(QPalette::WindowText);
  // Packs the colour as 0xRRGGBB: red 255, green 128, blue 0 gives 0xFF8000.
  f.Color = (static_cast<TColor>(c.red()) << 16) | (c.green() << 8) | c.blue();
  f.Style =
      (w->font().bold() ? unsigned{fsBold} : 0u) | (w->font().italic() ? unsigned{fsItalic} : 0u);
  return f;
}

void TControl::SetColor(TColor color) {
  color_ = color;
  auto* w = native_;
  const QColor c = ToQColor(color);
  QPalette pal = w->palette();
  // Only the background role passes on to the controls placed on this one, and only
  // the transparent ones show it.
  if (qobject_cast<QPushButton*>(w) || qobject_cast<QToolButton*>(w)) {
    pal.setColor(QPalette::Button, c);
  } else if (qobject_cast<QLineEdit*>(w) || qobject_cast<QAbstractScrollArea*>(w) ||
             qobject_cast<QComboBox*>(w)) {
    pal.setColor(QPalette::Base, c);
  } else {
    pal.setColor(QPalette::Window, c);
    // A plain child widget does not paint its Window colour unless told to fill its background.
    w->setAutoFillBackground(true);
  }
  w->setPalette(pal);
  // A form's client widget covers the form's own, so it needs the colour too.
  if (auto* client = ClientNative(); client != w) {
    client->setPalette(pal);
    client->setAutoFillBackground(true);
  }
}

TColor TControl::Color() const { return color_; }

void TControl::SetAlign(TAlign align) {
  align_ = align;
  auto* w = native_;
  QWidget* area = w->parentWidget();
  if (!area) return;
  // One watcher per widget is enough: it reads align_ when the resize arrives, so later calls only
  // change the field.
  if (!w->property("veltoAligned").toBool()) {
    w->setProperty("veltoAligned", true);
    area->installEventFilter(new EventWatcher(w, [this](QEvent* e) {
      if (e->type() == QEvent::Resize) Realign();
    }));
  }
  Realign();
}

// Needs a parent widget, which SetAlign has checked. For alBottom, a 20 high control in a 400 by
// 300 area goes to (0, 280) and becomes 400 wide. alNone leaves the control where the last
// alignment put it.
void TControl::Realign() {
  auto* w = native_;
  const QWidget* area = w->parentWidget();
  switch (align_) {
    case alTop:
      w->setGeometry(0, 0, area->width(), w->height());
      break;
    case alBottom:
      w->setGeometry(0, area->height() - w->height(), area->width(), w->height());
      break;
    case alRight:
      w->setGeometry(area->width() - w->width(), 0, w->width(), area->height());
      break;
    case alNone:
      break;
  }
}

void TControl::SetHint(const std::string& hint, bool show) {
  auto* w = native_;
  w->setToolTip(show ? QStr(hint) : QString());
  w->setToolTipDuration(Application->HintHidePause());
  // The full hint is kept apart from the tooltip, which is empty when show is false, so that
  // Hint() still returns it.
  w->setProperty("veltoHint", QStr(hint));
}

std::string TControl::Hint() const { return StdStr(native_->property("veltoHint").toString()); }
