#include "support/window_guard.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <cstdio>
#include <cstdlib>

namespace {

constexpr const char* kShowing = "veltoGuardShowing";

std::string Describe(QWidget* w) {
  QString text;
  if (auto* box = qobject_cast<QMessageBox*>(w)) {
    text = box->text();
    if (!box->informativeText().isEmpty()) text += " " + box->informativeText();
  } else {
    for (QLabel* label : w->findChildren<QLabel*>()) {
      if (!label->isVisible() || label->text().isEmpty()) continue;
      if (!text.isEmpty()) text += " | ";
      text += label->text();
    }
  }
  return "A window nobody answered: \"" + w->windowTitle().toStdString() +
         "\": " + text.toStdString();
}

// As the operator's Escape or close box: the code that opened the window goes on.
void CloseUnanswered(QWidget* w) {
  if (auto* dialog = qobject_cast<QDialog*>(w)) {
    dialog->reject();
  } else {
    w->close();
  }
}

int shows = 0;  // numbers every showing of a modal window, in order

bool StillUp(const QPointer<QWidget>& w, int showing) {
  return w && w->property(kShowing).toInt() == showing && w->isVisible() &&
         w->windowModality() != Qt::NonModal;
}

// A modal window shown after this showing and still up: its own watch comes first.
bool AnyAbove(int showing) {
  for (QWidget* other : QApplication::topLevelWidgets()) {
    if (StillUp(other, other->property(kShowing).toInt()) &&
        other->property(kShowing).toInt() > showing) {
      return true;
    }
  }
  return false;
}

// A window that refuses to close (one without a close box) would still hold the
// test: once nothing is above it, the program ends.
void WatchClosing(QPointer<QWidget> w, int showing, std::string what) {
  QTimer::singleShot(2000, w, [w, showing, what] {
    if (!StillUp(w, showing)) return;
    if (!AnyAbove(showing)) AbortOnUnansweredWindow(what + " (it does not close)");
    WatchClosing(w, showing, what);
  });
}

class Guard : public QObject {
 public:
  explicit Guard(std::function<void(const std::string&)> report) : report_(std::move(report)) {}

 protected:
  bool eventFilter(QObject* object, QEvent* event) override {
    if (event->type() != QEvent::Show || !object->isWidgetType()) return false;
    auto* w = static_cast<QWidget*>(object);
    if (!w->isWindow() || w->windowModality() == Qt::NonModal) return false;
    // Each showing gets its own watch: a window shown again starts afresh.
    const int showing = ++shows;
    w->setProperty(kShowing, showing);
    QPointer<QWidget> watched(w);
    QTimer::singleShot(kUnansweredWindowMs, w, [this, watched, showing] {
      if (!StillUp(watched, showing)) return;
      const std::string what = Describe(watched);
      CloseUnanswered(watched);
      report_(what);
      WatchClosing(watched, showing, what);
    });
    return false;
  }

 private:
  std::function<void(const std::string&)> report_;
};

void FailTest(const std::string& what) { ADD_FAILURE() << what; }

}  // namespace

void AbortOnUnansweredWindow(const std::string& what) {
  std::fprintf(stderr, "%s\n", what.c_str());
  std::abort();
}

void InstallWindowGuard(std::function<void(const std::string&)> report) {
  // Parented to the application: it goes with it, and a new application gets its own.
  auto* guard = new Guard(report ? std::move(report) : FailTest);
  guard->setParent(qApp);
  qApp->installEventFilter(guard);
}
