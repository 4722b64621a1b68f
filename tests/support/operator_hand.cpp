/*
 * Acts as the operator on Qt's active modal window: a repeating timer runs the given action until
 * it succeeds, and helpers read, click and type there with simulated input. Message boxes are told
 * apart from other windows by their widget type.
 */
#include "support/operator_hand.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QTest>

OperatorHand::OperatorHand(std::function<bool()> act, int every_ms)
    : act_(std::move(act)), timer_(every_ms, false) {
  timer_.OnTimer = [this] {
    // An action that returns false is tried again at the next tick, so it can wait for a window to
    // appear.
    if (!done_ && act_()) done_ = true;
    if (done_) timer_.SetEnabled(false);
  };
  timer_.SetEnabled(true);
}

namespace {
// Gives null both when no modal window is up and when the top one is not a message box.
QMessageBox* TopBox() { return qobject_cast<QMessageBox*>(QApplication::activeModalWidget()); }
}  // namespace

std::string ModalWindowName() {
  QWidget* w = QApplication::activeModalWidget();
  return w && !TopBox() ? w->objectName().toStdString() : "";
}

std::string OpenBoxText() { return TopBox() ? TopBox()->text().toStdString() : ""; }

void PressBoxOk() {
  QMessageBox* box = TopBox();
  ASSERT_TRUE(box) << "no message box is up";
  QAbstractButton* ok = box->button(QMessageBox::Ok);
  ASSERT_TRUE(ok);
  QTest::mouseClick(ok, Qt::LeftButton);
}

void ClickInModal(const std::string& control) {
  QWidget* w = QApplication::activeModalWidget();
  ASSERT_TRUE(w) << "no modal window is up";
  auto* button = w->findChild<QAbstractButton*>(QString::fromStdString(control));
  ASSERT_TRUE(button) << control;
  QTest::mouseClick(button, Qt::LeftButton);
}

void TypeInModal(const std::string& edit, const std::string& text) {
  QWidget* w = QApplication::activeModalWidget();
  ASSERT_TRUE(w) << "no modal window is up";
  auto* line = w->findChild<QLineEdit*>(QString::fromStdString(edit));
  ASSERT_TRUE(line) << edit;
  // Selected first, so the typed keys replace the old text instead of adding to it.
  line->selectAll();
  QTest::keyClicks(line, QString::fromStdString(text));
}
