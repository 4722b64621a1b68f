#pragma once
// The operator's hand for windows that a tick opens in a modal loop of its own: the
// test's code does not run while that loop does, so the hand acts from a timer of
// the event loop, which fires inside every nested loop.
#include <functional>
#include <string>

#include "platform/ui/timer.h"

class OperatorHand {
 public:
  // `act` runs every few milliseconds until it returns true.
  explicit OperatorHand(std::function<bool()> act, int every_ms = 5);
  bool Done() const { return done_; }

 private:
  std::function<bool()> act_;
  bool done_ = false;
  TTimer timer_;
};

// The object name of the window on top of the modal stack ("" when none, or a box).
std::string ModalWindowName();
// The text of the message box on top of the modal stack ("" when none is up).
std::string OpenBoxText();
// Presses the OK button of that box with the mouse.
void PressBoxOk();
// On the window on top of the modal stack: clicks a control, types into an edit.
void ClickInModal(const std::string& control);
void TypeInModal(const std::string& edit, const std::string& text);
