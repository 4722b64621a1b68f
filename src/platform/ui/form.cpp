#include "platform/ui/form.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QEventLoop>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <memory>
#include <set>
#include <vector>

#include "platform/ui/application.h"
#include "platform/ui/qt_support.h"

namespace {

// Frame of a sizeable window on the system the layouts were drawn for: the outer
// sizes in the layouts include it.
constexpr int kFrameWidth = 8;
constexpr int kFrameHeight = 27;

// One stop of a form's tab cycle: the control that takes it, and the widget that
// gets the focus there (a radio group's checked item, else its first).
struct TabStop {
  QWidget* control;
  QWidget* target;
};

QWidget* RadioTarget(QWidget* group) {
  QRadioButton* first = nullptr;
  for (auto* b : group->findChildren<QRadioButton*>(QString(), Qt::FindDirectChildrenOnly)) {
    if (!b->isEnabled() || !b->isVisibleTo(group)) continue;
    if (b->isChecked()) return b;
    if (!first) first = b;
  }
  return first;
}

// The controls placed in `area` in their tab order; a container that takes no focus
// itself (a panel, a group box) stands for its own controls in their order. Hidden
// and disabled controls are no stop, nor is anything inside them.
void CollectStops(QWidget* area, const QWidget* window, std::vector<TabStop>& out) {
  std::vector<QWidget*> controls;
  for (QObject* o : area->children()) {
    auto* c = qobject_cast<QWidget*>(o);
    if (c && c->property(kTabOrderProperty).isValid()) controls.push_back(c);
  }
  std::stable_sort(controls.begin(), controls.end(), [](QWidget* a, QWidget* b) {
    return a->property(kTabOrderProperty).toInt() < b->property(kTabOrderProperty).toInt();
  });
  for (QWidget* c : controls) {
    if (!c->isVisibleTo(window) || !c->isEnabled()) continue;
    if (c->property(kRadioGroupProperty).toBool()) {
      if (QWidget* target = RadioTarget(c)) out.push_back({c, target});
    } else if (c->focusPolicy() & Qt::TabFocus) {
      out.push_back({c, c});
    } else {
      CollectStops(c, window, out);
    }
  }
}

std::vector<TabStop> TabStops(QWidget* window, QWidget* client) {
  std::vector<TabStop> stops;
  CollectStops(client, window, stops);
  return stops;
}

// The stop that holds w (a radio group holds its items, a combo box its edit).
int StopOf(const std::vector<TabStop>& stops, const QWidget* w) {
  if (!w) return -1;
  for (size_t i = 0; i < stops.size(); ++i) {
    if (stops[i].control == w || stops[i].control->isAncestorOf(w)) return static_cast<int>(i);
  }
  return -1;
}

class FormWidget : public QWidget {
 public:
  explicit FormWidget(TForm* form) : form_(form) {}

 protected:
  // Tab and Shift+Tab walk the form's own tab cycle (see CollectStops), wrapping at
  // its ends; every control passes them up to here, grids and lists included.
  bool focusNextPrevChild(bool next) override {
    const std::vector<TabStop> stops = TabStops(this, form_->ClientNative());
    if (stops.empty()) return false;
    const int n = static_cast<int>(stops.size());
    const int at = StopOf(stops, focusWidget());
    const int to = at < 0 ? (next ? 0 : n - 1) : (at + (next ? 1 : n - 1)) % n;
    stops[to].target->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
  }

  void closeEvent(QCloseEvent* e) override {
    e->ignore();  // the form decides: modal result, hide, or the end of the program
    // Without the system menu the window has no close box: a close that the window
    // manager still asks for (a keyboard shortcut, a task bar) does nothing.
    if (!(form_->BorderIcons() & biSystemMenu)) return;
    Application->Guard([this] { form_->HandleCloseBox(); });
  }
  // Keys the focused control leaves: Enter presses the focused button, or the
  // default button when the focus is on a control that is no push button; Escape the
  // cancel button. (Space presses a focused button by itself.)
  void keyPressEvent(QKeyEvent* e) override {
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
      auto* focused = qobject_cast<QAbstractButton*>(focusWidget());
      if (focused && (qobject_cast<QCheckBox*>(focused) || qobject_cast<QRadioButton*>(focused))) {
        focused = nullptr;
      }
      if (focused && focused->isEnabled()) {
        focused->click();
        return;
      }
      if (form_->DefaultButton && form_->DefaultButton->Enabled()) {
        Application->Guard([this] { form_->DefaultButton->Click(); });
        return;
      }
    }
    if (e->key() == Qt::Key_Escape && form_->CancelButton && form_->CancelButton->Enabled()) {
      Application->Guard([this] { form_->CancelButton->Click(); });
      return;
    }
    QWidget::keyPressEvent(e);
  }

 private:
  TForm* form_;
};

// Assistive tools see a form as a dialog or a window, not as a plain panel. The role
// is read from the border when asked: the interface may be made (a screen reader
// listening while the form is built) before the form gets its dialog border.
class FormAccessibleWidget : public QAccessibleWidget {
 public:
  explicit FormAccessibleWidget(QWidget* form) : QAccessibleWidget(form, QAccessible::Window) {}
  QAccessible::Role role() const override {
    return widget()->windowFlags().testFlag(Qt::Dialog) ? QAccessible::Dialog : QAccessible::Window;
  }
};

QAccessibleInterface* FormAccessible(const QString&, QObject* object) {
  auto* form = dynamic_cast<FormWidget*>(object);
  return form ? new FormAccessibleWidget(form) : nullptr;
}

// Each showing puts the focus on the first control in the tab order, so that keys
// have a target (a radio group takes it on its checked item); a form made active
// again keeps the control that has it. As an activation does, so that no control
// takes it for the operator's entering.
void GiveFocus(QWidget* w, QWidget* client, bool showing) {
  // A platform that kept the hidden window as its focus window (the offscreen one
  // does) reports no activation when it is shown again: tell the widgets.
  if (QApplication::activeWindow() != w && w->windowHandle() &&
      QGuiApplication::focusWindow() == w->windowHandle()) {
    QApplication::setActiveWindow(w);
  }
  const std::vector<TabStop> stops = TabStops(w, client);
  if (stops.empty()) return;
  QWidget* target = stops.front().target;
  if (!showing) {
    QWidget* held = w->focusWidget();
    if (const int at = StopOf(stops, held); at >= 0) {
      // Inside a stop the focus stays where it is (a combo box's edit), except on a
      // radio group's item that is no longer the checked one.
      target = qobject_cast<QRadioButton*>(held) ? stops[at].target : held;
    }
  }
  if (QApplication::focusWidget() != target) target->setFocus(Qt::ActiveWindowFocusReason);
}

// Activates w now, and again once every window shown before it is on the screen: a
// window system that puts windows on the screen later (X11) activates each as it
// arrives, so that the last one shown would win.
void ActivateAfterShownWindows(QWidget* w) {
  auto pending = std::make_shared<std::set<QWindow*>>();
  for (QWidget* top : QApplication::topLevelWidgets()) {
    QWindow* handle = top->windowHandle();
    if (top != w && top->isVisible() && handle && !handle->isExposed()) pending->insert(handle);
  }
  w->activateWindow();
  if (pending->empty()) return;
  auto* waiting = new QObject(w);  // its watchers go with it
  for (QWindow* handle : *pending) {
    handle->installEventFilter(new EventWatcher(waiting, [=](QEvent* e) {
      if (e->type() != QEvent::Expose || !handle->isExposed() || !pending->erase(handle)) return;
      if (!pending->empty()) return;
      if (w->isVisible()) w->activateWindow();
      waiting->deleteLater();
    }));
  }
  QTimer::singleShot(2000, waiting, [waiting] { waiting->deleteLater(); });  // one never shown
}

// The button drawn as the default (and pressed by Enter) is the focused one, else
// the form's default button.
void DrawDefault(const TForm& form, QWidget* w, QWidget* now) {
  if (!now || now->window() != w) return;
  QWidget* drawn = qobject_cast<QPushButton*>(now);
  if (!drawn && form.DefaultButton) drawn = form.DefaultButton->Native();
  for (QPushButton* b : w->findChildren<QPushButton*>()) b->setDefault(b == drawn);
}

}  // namespace

// The frame around a form: the window manager's once it has drawn one, else that of
// the system the layouts were drawn for (no frame is known before the first showing,
// nor on a display without a window manager).
QSize FormFrame(const QWidget* w) {
  const QSize real = w->frameGeometry().size() - w->geometry().size();
  return real.isEmpty() ? QSize(kFrameWidth, kFrameHeight) : real;
}

TForm::TForm(const std::string& name, const std::string& caption)
    : TControl(nullptr, name, new FormWidget(this)) {
  static const bool factory_installed = [] {
    QAccessible::installFactory(FormAccessible);
    return true;
  }();
  (void)factory_installed;
  auto* w = native_;
  auto* layout = new QVBoxLayout(w);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  auto* client = new QWidget(w);
  client->setObjectName(QStr(name + ".client"));
  layout->addWidget(client, 1);
  client_ = client;
  QObject::connect(qApp, &QApplication::focusChanged, w,
                   [this](QWidget*, QWidget* now) { DrawDefault(*this, native_, now); });
  SetCaption(caption);
  SetBorderIcons(border_icons_);
}

TForm::~TForm() {
  // No more focus news for a form that is going (its widget outlives this body).
  QObject::disconnect(qApp, &QApplication::focusChanged, native_, nullptr);
}

std::string TForm::Caption() const { return StdStr(native_->windowTitle()); }

void TForm::SetCaption(const std::string& caption) {
  auto* w = native_;
  w->setWindowTitle(QStr(caption));
  w->setAccessibleName(QStr(caption.empty() ? name_ : caption));
}

void TForm::SetSize(int width, int height) {
  SetClientSize(width - kFrameWidth, height - kFrameHeight);
}

void TForm::SetClientSize(int width, int height) {
  auto* w = native_;
  auto* bar = w->findChild<QMenuBar*>(QString(), Qt::FindDirectChildrenOnly);
  const int extra = bar ? bar->sizeHint().height() : 0;
  if (border_style_ == bsDialog || border_style_ == bsSingle || border_style_ == bsToolWindow) {
    w->setFixedSize(width, height + extra);
  } else {
    w->resize(width, height + extra);
  }
}

int TForm::ClientWidth() const { return client_->width(); }
int TForm::ClientHeight() const { return client_->height(); }

void TForm::SetBorderStyle(TFormBorderStyle style) {
  border_style_ = style;
  if (style == bsDialog) border_icons_ &= ~(biMinimize | biMaximize);
  SetBorderIcons(border_icons_);
}

void TForm::SetBorderIcons(unsigned icons) {
  border_icons_ = icons;
  auto* w = native_;
  Qt::WindowFlags flags = Qt::Window | Qt::WindowTitleHint | Qt::CustomizeWindowHint;
  if (border_style_ == bsDialog) flags = Qt::Dialog | Qt::WindowTitleHint | Qt::CustomizeWindowHint;
  if (icons & biSystemMenu) flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
  if (icons & biMinimize) flags |= Qt::WindowMinimizeButtonHint;
  if (icons & biMaximize) flags |= Qt::WindowMaximizeButtonHint;
  const bool visible = w->isVisible();
  w->setWindowFlags(flags);
  if (visible) w->show();
}

void TForm::SetPosition(TPosition position) {
  position_ = position;
  if (position == poScreenCenter) centred_ = false;  // centred again at the next showing
}

void TForm::SetScaled(bool scaled) {
  if (scaled == scaled_) return;
  scaled_ = scaled;
  auto* w = native_;
  ApplyFontDensity(w, !scaled);
  for (QWidget* child : w->findChildren<QWidget*>()) ApplyFontDensity(child, !scaled);
}

void TForm::SetTop(int top) {
  auto* w = native_;
  w->move(w->x(), top);
  centred_ = true;  // placed by code: no more centring
}

void TForm::SetLeft(int left) {
  auto* w = native_;
  w->move(left, w->y());
  centred_ = true;
}

void TForm::Show() {
  auto* w = native_;
  if (w->isVisible()) {
    w->raise();
    w->activateWindow();
    return;
  }
  NameByLabels(w);
  if (position_ == poScreenCenter && !centred_) {
    if (QScreen* s = QGuiApplication::primaryScreen()) {
      const QRect r = s->availableGeometry();
      w->move(r.center() - QPoint(w->width() / 2, w->height() / 2));
    }
    centred_ = true;
  }
  w->show();
  w->raise();
  w->activateWindow();
  GiveFocus(w, client_, true);
  if (OnShow) OnShow();
}

void TForm::SetFocus() {
  auto* w = native_;
  if (!w->isVisible()) return;
  w->raise();
  ActivateAfterShownWindows(w);
  GiveFocus(w, client_, false);
}

void TForm::Hide() {
  auto* w = native_;
  if (!w->isVisible() || hiding_) return;
  hiding_ = true;
  w->hide();
  hiding_ = false;
  if (OnHide) OnHide();
}

bool TForm::IsVisible() const { return native_->isVisible(); }

int TForm::ShowModal() {
  auto* w = native_;
  modal_result_ = mrNone;
  modal_ = true;
  w->setWindowModality(Qt::ApplicationModal);
  // The window active before the dialog gets the activation back when it closes, with
  // the focus where it was, as the owner of a closed dialog does.
  const QPointer<QWidget> owner = QApplication::activeWindow();
  Show();
  if (Application->ModalScript) {
    const int scripted = Application->ModalScript(*this);
    if (scripted != mrNone) modal_result_ = scripted;
    if (modal_result_ == mrNone) modal_result_ = mrCancel;
  } else {
    QEventLoop loop;
    loop_ = &loop;
    while (modal_result_ == mrNone && !Application->Terminated()) loop.exec();
    loop_ = nullptr;
    if (modal_result_ == mrNone) modal_result_ = mrCancel;
  }
  const int result = modal_result_;
  modal_ = false;
  Hide();
  w->setWindowModality(Qt::NonModal);
  if (owner && owner != w && owner->isVisible()) owner->activateWindow();
  return result;
}

void TForm::SetModalResult(int result) {
  modal_result_ = result;
  if (modal_ && loop_ && result != mrNone) loop_->quit();
}

void TForm::Close() { HandleCloseBox(); }

void TForm::HandleCloseBox() {
  if (modal_) {
    SetModalResult(mrCancel);
    return;
  }
  if (Application->MainForm() == this) {
    if (OnClose) OnClose();
    Hide();
    Application->Terminate();
    return;
  }
  if (OnClose) OnClose();
  Hide();
}

void TForm::AttachMenuBar(QMenuBar* bar) {
  auto* w = native_;
  bar->setParent(w);
  static_cast<QVBoxLayout*>(w->layout())->insertWidget(0, bar);
}
