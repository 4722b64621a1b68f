#pragma once
// The operator at the keyboard and the mouse: real key presses sent to the focused
// widget, and a modal window driven from inside its own loop.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <memory>

#include "platform/ui/controls.h"

inline QWidget* W(TControl& c) { return c.Native(); }

// Tabs through the focused window until `target` has the focus.
inline bool TabTo(QWidget* target) {
  for (int i = 0; i < 20 && QApplication::focusWidget() != target; ++i) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  }
  return QApplication::focusWidget() == target;
}

// Runs `act` against the modal window once `window()` is the active modal one, then
// `open`, which returns when the window has closed. A window left open by `act` is
// closed, and the test fails.
inline void WhileModal(const std::function<QWidget*()>& window, const std::function<void()>& act,
                       const std::function<void()>& open) {
  bool acted = false;
  auto closed = std::make_shared<bool>(false);
  QTimer::singleShot(0, [&, closed] {
    if (!QTest::qWaitFor([&] { return window() && QApplication::activeModalWidget() == window(); },
                         5000)) {
      ADD_FAILURE() << "the modal window did not show";
      return;
    }
    QWidget* w = window();
    EXPECT_TRUE(QTest::qWaitForWindowActive(w));
    act();
    acted = true;
    // The keys must have closed it by now; else close it so that the test goes on.
    QTimer::singleShot(1000, w, [w, closed] {
      if (*closed) return;
      ADD_FAILURE() << "the keys left the window open";
      QTest::keyClick(w, Qt::Key_Escape);
      if (w->isVisible()) w->close();
    });
  });
  open();
  *closed = true;
  EXPECT_TRUE(acted);
}
