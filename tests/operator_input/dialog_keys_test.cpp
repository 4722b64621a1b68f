// The dialogs and message boxes under the real keyboard: key presses go to the
// focused widget of the dialog while its own modal loop runs.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "engine/timer_form.h"
#include "operator_input/operator.h"
#include "platform/text/format.h"
#include "platform/ui/application.h"
#include "support/app_env.h"
#include "windows/cancel_session_form.h"
#include "windows/change_manager_param.h"
#include "windows/change_param.h"
#include "windows/manager_form.h"
#include "windows/manager_params_form.h"
#include "windows/parameter_form.h"
#include "windows/start_session_form.h"

namespace {

// Where the focus stands when the key goes down: on the value's edit, on the form's DefaultButton
// or on its CancelButton.
enum Focus { kEntry, kDefault, kCancel };

// One row of the dialog table. The members are functions so that each case opens the dialog afresh
// and reads the engine's fields only after it has closed.
struct Dialog {
  const char* name;
  std::function<TForm*()> form;
  std::function<void()> open;        // the opener in Manager use
  std::function<TControl*()> entry;  // the edit that takes the value
  std::function<bool()> wrote;       // what the confirming button queued
  int ok, cancel;                    // modal results
};

class DialogKeys : public ::testing::Test {
 protected:
  // Reset writes through the window pointers, so EnsureWindows has to come first.
  void SetUp() override {
    EnsureWindows();
    Reset();
  }
  void TearDown() override { Application->BoxScript = nullptr; }

  // Runs before every key case as well as in SetUp: a confirming case leaves a slot or a change
  // request behind, which would make the next case's wrote() true without any write. The scripts
  // are cleared so that dialogs and boxes run their own modal loops and take real keys.
  static void Reset() {
    Application->ModalScript = nullptr;
    Application->BoxScript = nullptr;
    // Code 0 marks a slot as empty, which is what SlotsWritten relies on.
    std::memset(TimerForm->CommandSlots, 0, sizeof TimerForm->CommandSlots);
    TimerForm->ParamChangeRequest = 0;
    ManagerForm->ListBox1.Clear();
    // Room 5: a plain bed, ready; room 6: running.
    for (int room : {5, 6}) {
      TimerForm->BedType[room] = 1;
      TimerForm->BedFacial[room] = 0;
      TimerForm->BedMaxTime[room] = 30;
      ManagerForm->StringGrid1.SetCell(5, room, " 30");
    }
    // The status alone sets the two rooms apart, and it decides which dialog a click opens: start
    // session for room 5, cancel session for room 6.
    TimerForm->BedStatus[5] = 0;
    TimerForm->BedStatus[6] = 3;
    ParameterForm->Edit1.SetText("");  // lock value 0: an empty password opens it
    // The password is compared with this value; if they differed, the click on the parameter grid
    // would open no dialog and the case would wait in vain.
    TimerForm->BedParams[1][6] = 0;
  }

  // Scans the whole array, so a cancelled dialog that wrote to some other slot is caught too,
  // which wrote() with its single slot would miss.
  static bool SlotsWritten() {
    for (const TCommandSlot& s : TimerForm->CommandSlots) {
      if (s.Code != 0) return true;
    }
    return false;
  }
};

// Crosses four dialogs with six key cases. Enter on the cancelling button must cancel, although
// Enter on the entry confirms: a focused button takes precedence over the default one.
TEST_F(DialogKeys, EnterPressesTheFocusedButtonSpacePressesItEscapeCancels) {
  const std::vector<Dialog> dialogs = {
      {"start session", [] { return static_cast<TForm*>(StartSessionForm); },
       [] { ManagerForm->StringGrid1.Select(1, 5); },
       [] { return static_cast<TControl*>(&StartSessionForm->Edit2); },
       [] { return TimerForm->CommandSlots[5].Code == cmdStartSession; }, mrYes, mrNo},
      {"cancel session", [] { return static_cast<TForm*>(CancelSessionForm); },
       [] { ManagerForm->StringGrid1.Select(1, 6); },
       [] { return static_cast<TControl*>(&CancelSessionForm->Edit1); },
       [] { return TimerForm->CommandSlots[6].Code == cmdStartSession; }, mrYes, mrNo},
      {"change parameter", [] { return static_cast<TForm*>(ChangeParam); },
       [] { ParameterForm->StringGrid1.Select(3, 2); },
       [] { return static_cast<TControl*>(&ChangeParam->Edit1); },
       [] { return TimerForm->ParamChangeRequest == 1; }, mrOk, mrCancel},
      {"change Manager parameter", [] { return static_cast<TForm*>(ChangeManagerParam); },
       [] { ManagerParamsForm->StringGrid1.Select(1, 4); },
       [] { return static_cast<TControl*>(&ChangeManagerParam->Edit1); },
       [] { return TimerForm->CommandSlots[ManagerSlot].Code == cmdSetManagerParam; }, mrOk,
       mrCancel},
  };
  const struct Case {
    const char* name;
    Focus focus;
    Qt::Key key;
    bool confirms;
  } cases[] = {
      {"Enter on the cancelling button presses it", kCancel, Qt::Key_Return, false},
      {"Enter on the entry presses the default button", kEntry, Qt::Key_Return, true},
      {"Enter on the default button presses it", kDefault, Qt::Key_Enter, true},
      {"Space on the cancelling button presses it", kCancel, Qt::Key_Space, false},
      {"Space on the default button presses it", kDefault, Qt::Key_Space, true},
      {"Escape presses the cancelling button", kEntry, Qt::Key_Escape, false},
  };
  for (const Dialog& d : dialogs) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(d.name) + ": " + c.name);
      Reset();
      TForm& form = *d.form();
      // The buttons are found by their role on the form, so a dialog needs no button names in the
      // table.
      QWidget* target = c.focus == kEntry     ? W(*d.entry())
                        : c.focus == kDefault ? W(*form.DefaultButton)
                                              : W(*form.CancelButton);
      // The act is scheduled first, then d.open blocks in the modal loop until the key has closed
      // the dialog; the checks below therefore see the finished state.
      WhileModal([&] { return W(form); },
                 [&] {
                   // A failed assertion leaves only this lambda. The dialog then stays open until
                   // WhileModal's one-second timer closes it, so the remaining cases still run.
                   ASSERT_TRUE(TabTo(target));
                   QTest::keyClick(QApplication::focusWidget(), c.key);
                 },
                 d.open);
      EXPECT_FALSE(form.IsVisible());
      EXPECT_EQ(form.ModalResult(), c.confirms ? d.ok : d.cancel);
      // Checked in both directions: a confirming key must write, a cancelling one must not.
      EXPECT_EQ(d.wrote(), c.confirms);
      if (!c.confirms) {
        EXPECT_FALSE(SlotsWritten()) << "no slot written";
        EXPECT_EQ(TimerForm->ParamChangeRequest, 0);
      }
    }
  }
}

// In a box with a single button, Escape gives the same result as Enter, IDOK.
TEST_F(DialogKeys, MessageBoxesTakeTheSameKeys) {
  const struct Case {
    const char* name;
    int flags;
    QMessageBox::StandardButton focus;  // NoButton: as the box opens
    Qt::Key key;
    int result;
  } cases[] = {
      {"Enter as opened: OK", MB_OKCANCEL, QMessageBox::NoButton, Qt::Key_Return, IDOK},
      {"Enter on Cancel", MB_OKCANCEL, QMessageBox::Cancel, Qt::Key_Return, IDCANCEL},
      {"Space on Cancel", MB_OKCANCEL, QMessageBox::Cancel, Qt::Key_Space, IDCANCEL},
      {"Escape cancels", MB_OKCANCEL, QMessageBox::NoButton, Qt::Key_Escape, IDCANCEL},
      {"Enter as opened: Yes", MB_YESNO, QMessageBox::NoButton, Qt::Key_Return, IDYES},
      {"Enter on No", MB_YESNO, QMessageBox::No, Qt::Key_Return, IDNO},
      {"Space on No", MB_YESNO, QMessageBox::No, Qt::Key_Space, IDNO},
      {"Enter in a box of one button", MB_OK, QMessageBox::NoButton, Qt::Key_Return, IDOK},
      {"Escape in a box of one button", MB_OK, QMessageBox::NoButton, Qt::Key_Escape, IDOK},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int result = 0;
    // The box is created inside MessageBox, so there is no pointer to it beforehand; whichever
    // modal window is active is taken, and the cast below checks its type.
    WhileModal([] { return QApplication::activeModalWidget(); },
               [&] {
                 auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
                 ASSERT_NE(box, nullptr);
                 // With NoButton no Tab is sent, so the key meets the button that the box itself
                 // focused on opening.
                 if (c.focus != QMessageBox::NoButton) {
                   ASSERT_TRUE(TabTo(box->button(c.focus)));
                 }
                 QTest::keyClick(QApplication::focusWidget(), c.key);
               },
               [&] { result = Application->MessageBox("Proceed?", "Keys", c.flags); });
    EXPECT_EQ(result, c.result);
  }
}

}  // namespace
