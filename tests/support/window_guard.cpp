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

class Guard : public QObject {
 public:
  explicit Guard(std::function<void(const std::string&)> report) : report_(std::move(report)) {}

 protected:
  bool eventFilter(QObject* object, QEvent* event) override {
    if (event->type() != QEvent::Show || !object->isWidgetType()) return false;
    auto* w = static_cast<QWidget*>(object);
    if (!w->isWindow() || w->windowModality() == Qt::NonModal) return false;
    // Each showing gets its own watch: a window shown again starts afresh.
    const int showing = w->property(kShowing).toInt() + 1;
    w->setProperty(kShowing, showing);
    QPointer<QWidget> watched(w);
    QTimer::singleShot(kUnansweredWindowMs, w, [this, watched, showing] {
      if (!watched || watched->property(kShowing).toInt() != showing) return;
      if (!watched->isVisible() || watched->windowModality() == Qt::NonModal) return;
      const std::string what = Describe(watched);
      CloseUnanswered(watched);
      report_(what);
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
