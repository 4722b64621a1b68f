#pragma once
// A modal window that nobody answers must not hold a test until the runner's
// timeout: one still up after kUnansweredWindowMs is reported (its title and text)
// and closed as its close box or Escape would, so the code under test goes on and
// the test ends, failed. One that will not close (no close box) ends the program.
//
// A test answers a window as the operator would, from inside the window's own loop
// (an OperatorHand, a timer of the loop, WhileModal), or scripts it
// (Application->BoxScript, ModalScript, PrinterDialogScript): nothing else to
// declare. The longest a test's window stays up is well under a second.
#include <functional>
#include <string>

inline constexpr int kUnansweredWindowMs = 10000;

// Watches every modal window of the application (call after it exists). `report`
// gets "A window nobody answered: "<title>": <text>"; the tests' report is a test
// failure (the default), a program outside a test (benchmark, fuzzer) prints it and
// aborts.
void InstallWindowGuard(std::function<void(const std::string&)> report = {});
void AbortOnUnansweredWindow(const std::string& what);
