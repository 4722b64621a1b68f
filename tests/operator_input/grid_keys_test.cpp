// The grids and the pickers' lists under the keyboard and an assistive tool: Enter,
// Space and a cell's press action do what a click on the cell does, with the opened
// dialog answered by real keys in its own modal loop.
#include <QAccessible>
#include <QLineEdit>
#include <QTableWidget>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "operator_input/operator.h"
#include "platform/comms/line_devices.h"
#include "platform/comms/phone_selector.h"
#include "platform/comms/phonebook_editor.h"
#include "platform/comms/tapi_device.h"
#include "platform/text/format.h"
#include "registry/temp_files.h"
#include "setup/setup_env.h"
#include "startup/main_form.h"
#include "windows/cancel_session_form.h"
#include "windows/change_manager_param.h"
#include "windows/change_param.h"
#include "windows/manager_form.h"
#include "windows/manager_params_form.h"
#include "windows/parameter_form.h"
#include "windows/start_session_form.h"
#include "windows/velto_direct.h"

namespace {

// The cast gives null when the grid's native widget is no QTableWidget, so the tests here rely on
// TStringGrid being built on one.
QTableWidget* Table(TStringGrid& grid) { return qobject_cast<QTableWidget*>(W(grid)); }

// How the operator acts on the current cell.
enum Way { kEnter, kSpace, kPress };
const char* WayName(Way way) {
  return way == kEnter ? "Enter" : way == kSpace ? "Space" : "the cell's press action";
}

class GridKeys : public SetupTest {
 protected:
  void SetUp() override {
    SetupTest::SetUp();
    // Comes after the base class's setup, so the values set here are the ones a test starts from.
    Reset();
  }
  void TearDown() override {
    // The four pointers have different form types; the casts give the braced list the one element
    // type that the loop needs.
    for (TForm* f : {static_cast<TForm*>(ManagerForm), static_cast<TForm*>(ManagerParamsForm),
                     static_cast<TForm*>(ParameterForm), static_cast<TForm*>(VeltoDirect)}) {
      // Two tests leave their window shown, and a failed ASSERT returns before the first test's
      // own Hide, so the windows are hidden here for the next test.
      f->Hide();
    }
    SetupTest::TearDown();
  }
  // A window that the test does not expect fails it at once and is cancelled.
  void FailOnModal() {
    // The script stays in force until it is replaced. A test sets it to nullptr before it opens a
    // dialog that is to run its own modal loop, and calls this again when nothing more may open.
    Application->ModalScript = [](TForm& form) {
      ADD_FAILURE() << "unexpected window " << form.Name();
      return mrCancel;
    };
  }

  // Puts back what the cases read or change. The first test calls it before every way of acting
  // too, because one round leaves traces for the next, such as a StopUploadRequest of 1.
  static void Reset() {
    TTimerForm& f = *TimerForm;
    // CommandSlots is a true array, so sizeof covers all of its slots; a Code other than 0
    // afterwards was queued by the action under test.
    std::memset(f.CommandSlots, 0, sizeof f.CommandSlots);
    f.ParamChangeRequest = 0;
    f.StopUploadRequest = 0;
    // Room 1 ready, room 2 on, room 3 without a bed.
    for (int room : {1, 2, 3}) {
      f.BedType[room] = room == 3 ? 201 : 1;
      f.BedFacial[room] = 0;
      f.BedMaxTime[room] = 30;
      // The start dialog for room 1 is expected to show this text in Edit2, leading space
      // included.
      ManagerForm->StringGrid1.SetCell(5, room, " 30");
    }
    // A status of 0 leads to the start dialog and 3 to the cancel dialog, so the dialog that opens
    // also tells which room the cell belonged to.
    f.BedStatus[1] = 0;
    f.BedStatus[2] = 3;
    // Parameter 4 stands in grid row 5, one row below its number. The values 77, 15 and 9 differ
    // so that a dialog filled from the wrong array shows up.
    f.ManagerParams[4] = 77;
    f.BedParams[1][6] = 42;  // the lock value
    f.BedParams[2][3] = 15;
    f.DirectBed = 7;
    f.DirectParams[4] = 9;
  }
};

// Runs 7 cases in 3 ways each, 21 rounds. A round resets the state, shows the window, steps to the
// cell with one arrow key, acts on it, checks the dialog or its absence, and then checks that
// Escape left nothing requested.
TEST_F(GridKeys, EnterSpaceAndAPressOnACellOpenThatCellsDialog) {
  const struct Case {
    const char* name;
    TForm* window;
    TStringGrid* grid;
    // Column first, as in the grid's Col and Row; setCurrentCell takes the row first, so the pair
    // is swapped where it is passed on.
    int col, row;            // the cell acted on
    // Must lie one arrow step from the target. For room 1, column 1 of row 1 and Key_Right give
    // column 2 of row 1.
    int from_col, from_row;  // the current cell before the arrow key that reaches it
    Qt::Key arrow;
    // Runs after Reset and after the window is shown, so the action finds what it sets, such as
    // the password in Edit1: "42" matches the lock value and "41" does not.
    std::function<void()> prepare;
    TForm* dialog;                // nullptr: nothing opens
    // Called only when dialog is set, so it may be null in the cases where nothing opens.
    std::function<void()> shows;  // checked while the dialog is open
    std::function<void()> after;  // checked when it was answered with Escape
  } cases[] = {
      {"room 1 ready: the start dialog", ManagerForm, &ManagerForm->StringGrid1, 2, 1, 1, 1,
       Qt::Key_Right, [] {}, StartSessionForm,
       [] {
         EXPECT_EQ(StartSessionForm->Edit1.Text(), "1");
         EXPECT_EQ(StartSessionForm->Edit2.Text(), " 30");
       },
       [] { EXPECT_EQ(TimerForm->CommandSlots[1].Code, 0) << "No queues nothing"; }},
      {"room 2 on: the cancel dialog", ManagerForm, &ManagerForm->StringGrid1, 1, 2, 1, 1,
       Qt::Key_Down, [] {}, CancelSessionForm,
       [] { EXPECT_EQ(CancelSessionForm->Edit1.Text(), "2"); },
       [] { EXPECT_EQ(TimerForm->CommandSlots[2].Code, 0); }},
      {"a room without a bed: nothing", ManagerForm, &ManagerForm->StringGrid1, 1, 3, 1, 2,
       Qt::Key_Down, [] {}, nullptr, nullptr, [] {}},
      {"a Manager parameter's value", ManagerParamsForm, &ManagerParamsForm->StringGrid1, 1, 5, 1,
       4, Qt::Key_Down, [] {}, ChangeManagerParam,
       [] {
         EXPECT_EQ(ChangeManagerParam->Label1.Caption(), "Change Manager Parameter# 4 to:");
         EXPECT_EQ(ChangeManagerParam->Edit1.Text(), "77");
       },
       [] { EXPECT_EQ(TimerForm->CommandSlots[ManagerSlot].Code, 0); }},
      {"a bed parameter with the password", ParameterForm, &ParameterForm->StringGrid1, 3, 2, 2, 2,
       Qt::Key_Right, [] { ParameterForm->Edit1.SetText("42"); }, ChangeParam,
       [] {
         EXPECT_EQ(ChangeParam->Label1.Caption(), "Change Parameter 3 on Bed 2 to:");
         EXPECT_EQ(ChangeParam->Edit1.Text(), "15");
       },
       [] { EXPECT_EQ(TimerForm->ParamChangeRequest, 0); }},
      {"a bed parameter without the password: nothing", ParameterForm, &ParameterForm->StringGrid1,
       3, 2, 2, 2, Qt::Key_Right, [] { ParameterForm->Edit1.SetText("41"); }, nullptr, nullptr,
       [] { EXPECT_EQ(TimerForm->StopUploadRequest, 1) << "the upload stops all the same"; }},
      {"a direct parameter", VeltoDirect, &VeltoDirect->StringGrid1, 4, 1, 3, 1, Qt::Key_Right,
       [] { TimerForm->DirectChangeNo = -1; }, ChangeParam,
       [] {
         EXPECT_EQ(ChangeParam->Label1.Caption(), "Change Parameter 4 on Bed 7 to:");
         EXPECT_EQ(ChangeParam->Edit1.Text(), "9");
       },
       [] { EXPECT_EQ(TimerForm->DirectChangeNo, -1) << "Cancel requests nothing"; }},
  };
  for (const Case& c : cases) {
    for (Way way : {kEnter, kSpace, kPress}) {
      SCOPED_TRACE(std::string(c.name) + ", by " + WayName(way));
      Reset();
      c.window->Show();
      c.prepare();
      QTableWidget* table = Table(*c.grid);
      table->setFocus(Qt::OtherFocusReason);
      // Focus arrives only once the window is active, which the platform may report later; without
      // the wait the arrow key could be sent too early.
      ASSERT_TRUE(QTest::qWaitFor([table] { return table->hasFocus(); }, 2000));
      table->setCurrentCell(c.from_row, c.from_col);
      FailOnModal();  // the arrow only moves
      QTest::keyClick(table, c.arrow);
      // A wrong cell would make the checks below speak about another room or parameter, so the
      // test stops here.
      ASSERT_EQ(c.grid->Col(), c.col);
      ASSERT_EQ(c.grid->Row(), c.row);

      // Stays null for the two key ways, which act on the table's current cell instead.
      QAccessibleInterface* cell = nullptr;
      if (way == kPress) {
        QAccessibleInterface* grid = QAccessible::queryAccessibleInterface(table);
        ASSERT_NE(grid, nullptr);
        ASSERT_NE(grid->tableInterface(), nullptr);
        // The grid's cell: the table's children are every cell, row by row.
        cell = grid->child(c.row * grid->tableInterface()->columnCount() + c.col);
        ASSERT_NE(cell, nullptr);
        ASSERT_NE(cell->actionInterface(), nullptr);
        // A tool looks up the offered actions before it runs one, so the press must be listed and
        // not merely work.
        EXPECT_TRUE(cell->actionInterface()->actionNames().contains(
            QAccessibleActionInterface::pressAction()));
      }
      // The two kinds differ in timing: a key runs the dialog inside keyClick, which returns when
      // the dialog has closed, while a press is only queued and returns before the dialog opens.
      const auto act = [&] {
        if (way == kPress) {
          cell->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        } else {
          QTest::keyClick(table, way == kEnter ? Qt::Key_Return : Qt::Key_Space);
        }
      };
      if (!c.dialog) {
        act();
        QApplication::processEvents();  // a press runs once the tool's call has returned
      } else {
        Application->ModalScript = nullptr;  // the dialog runs its own loop
        bool answered = false;
        if (way == kPress) act();  // queued before the dialog is looked for
        // For a key, the last function blocks in the dialog's own loop. For a press it merely
        // waits, and the event processing of that wait runs the queued press and so opens the
        // dialog. In both, the second function is called by WhileModal's timer from within the
        // running loop.
        WhileModal([&] { return W(*c.dialog); },
                   [&] {
                     c.shows();
                     // Sent to the widget that has the focus in the dialog, as a real key would
                     // be, so this also needs the dialog to have taken the focus.
                     QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
                     answered = true;
                   },
                   [&] {
                     if (way == kPress) {
                       // Visibility alone would not do: the dialog is also hidden before the
                       // queued press has opened it, and the wait would end at once. The flag is
                       // set after Escape, so both together mean opened and closed again.
                       EXPECT_TRUE(QTest::qWaitFor(
                           [&] { return answered && !c.dialog->IsVisible(); }, 5000));
                     } else {
                       act();
                     }
                   });
        EXPECT_FALSE(c.dialog->IsVisible());
        // From here to the end of the round no further window may open, so a second dialog from
        // the same action is a failure.
        FailOnModal();
      }
      c.after();
      c.window->Hide();
    }
  }
}

// The list's P# column is fixed: a click, and a press on its cell, open the change
// dialog of that row's parameter as the value column does.
TEST_F(GridKeys, APressOnAManagerParametersNumberOpensItsDialog) {
  ManagerParamsForm->Show();
  QTableWidget* table = Table(ManagerParamsForm->StringGrid1);
  QAccessibleInterface* cell =
      QAccessible::queryAccessibleInterface(table)->tableInterface()->cellAt(4, 0);  // grid row 5
  ASSERT_NE(cell, nullptr);
  ASSERT_NE(cell->actionInterface(), nullptr);
  Application->ModalScript = nullptr;
  bool answered = false;
  // Queued before WhileModal starts, in the same order as above; the wait in its last function
  // lets the press run.
  cell->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
  WhileModal(
      [] { return W(*ChangeManagerParam); },
      [&] {
        // The press was on row 5, and 5 - 1 gives parameter 4, the same as for the value column.
        EXPECT_EQ(ChangeManagerParam->Label1.Caption(), "Change Manager Parameter# 4 to:");
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        answered = true;
      },
      [&] {
        EXPECT_TRUE(QTest::qWaitFor([&] { return answered && !ChangeManagerParam->IsVisible(); }));
      });
  // The press also moved the grid's current row to the cell's own, though the fixed column was
  // pressed.
  EXPECT_EQ(ManagerParamsForm->StringGrid1.Row(), 5);
}

// An assistive tool reaches windows that a modal dialog blocks for the mouse; a
// press there opens nothing.
TEST_F(GridKeys, APressOnAGridBehindAModalDialogOpensNothing) {
  ManagerForm->Show();
  QTableWidget* table = Table(ManagerForm->StringGrid1);
  table->setFocus(Qt::OtherFocusReason);
  // Row 1 is room 1, which is ready, so Return opens the start dialog that blocks the window. Room
  // 2 is on, so a press that got through would show itself by a different dialog, the cancel one.
  table->setCurrentCell(1, 1);
  QAccessibleInterface* room2 =
      QAccessible::queryAccessibleInterface(table)->tableInterface()->cellAt(2, 1);
  ASSERT_NE(room2, nullptr);
  Application->ModalScript = nullptr;
  WhileModal([] { return W(*StartSessionForm); },
             [&] {
               // Set only now, with the start dialog already running its loop; set earlier, the
               // script would have answered that dialog itself.
               FailOnModal();
               room2->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
               // Gives a queued press the chance to run; without it the check below would pass
               // merely because nothing had happened yet.
               QApplication::processEvents();
               EXPECT_FALSE(CancelSessionForm->IsVisible());
               Application->ModalScript = nullptr;
               QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
             },
             [&] { QTest::keyClick(table, Qt::Key_Return); });
  EXPECT_EQ(TimerForm->CommandSlots[2].Code, 0);
}

// ---- the pickers' lists ------------------------------------------------------

const char* const kTwoEntries =
    "[Index]\nOffice=#\nHome=#\n\n[Defaults]\n_Entries=2\n\n"
    "[Office]\nNumber=12345\n\n[Home]\nNumber=777\n";

class PickerKeys : public SetupTest {
 protected:
  void SetUp() override {
    SetupTest::SetUp();
    Application->ModalScript = nullptr;  // the pickers run their own loops
    // Written before the file name is handed over, so the phone book is there whenever the
    // component reads it.
    WriteText(temp.Path() + "/VeltoPhoneBook.INI", kTwoEntries);
    Dialog().ApdPhonebook1.SetFileName(temp.Path() + "/VeltoPhoneBook.INI");
  }
  // Tabs into the open picker's list, then Down and Enter on its second row.
  static void DownThenEnter() {
    QWidget* window = QApplication::activeModalWidget();
    ASSERT_NE(window, nullptr);
    auto* list = window->findChild<QTableWidget*>();
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(TabTo(list));
    QTest::keyClick(list, Qt::Key_Down);
    // One Down must land on row 2, so the list has to open with row 1 current. Row 2 holds the
    // second entry: Home with 777 in the phone book, Line B in the device list.
    ASSERT_EQ(list->currentRow(), 2);
    QTest::keyClick(list, Qt::Key_Return);
  }
  // Looks in the active modal window, so it must be called while the picker is still open. A
  // missing edit gives a text that no test expects, not a null dereference.
  static std::string EditText(const char* name) {
    auto* edit = QApplication::activeModalWidget()->findChild<QLineEdit*>(name);
    return edit ? edit->text().toStdString() : "(no edit)";
  }
  // A member, so the folder exists before SetUp writes into it and lasts until after TearDown.
  TempFolder temp;
};

TEST_F(PickerKeys, DownThenEnterInTheNumberPickerDialsThatEntry) {
  TApdPhoneNumberSelector& picker = Dialog().ApdPhoneNumberSelector1;
  // Emptied first, so that the number found afterwards can come only from this pick.
  picker.SelectedNumber.clear();
  bool picked = false;
  WhileModal([] { return QApplication::activeModalWidget(); }, [] { DownThenEnter(); },
             [&] { picked = picker.Execute(); });
  EXPECT_TRUE(picked) << "Enter took the entry and confirmed it";
  EXPECT_EQ(picker.SelectedNumber, "777");
  EXPECT_TRUE(BoxTexts().empty());
}

TEST_F(PickerKeys, DownThenEnterInTheEditorFillsNameAndNumber) {
  std::string name, number;
  WhileModal([] { return QApplication::activeModalWidget(); },
             [&] {
               QWidget* editor = QApplication::activeModalWidget();
               DownThenEnter();
               // Read before Escape, since the edits are looked up in the window that is still
               // open.
               name = EditText("NameEdit");
               number = EditText("NumberEdit");
               // Enter on an entry ends the number picker but not the editor, which goes on with
               // the entry's fields filled.
               EXPECT_TRUE(editor->isVisible()) << "the editor stays open";
               QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
             },
             [] { Dialog().ApdPhonebookEditor1.Execute(); });
  EXPECT_EQ(name, "Home");
  EXPECT_EQ(number, "777");
}

TEST_F(PickerKeys, DownThenEnterInTheDeviceSelectionChoosesThatDevice) {
  WriteStore(
      Section(kLineDevicesKey, "\"Line A\"=\"/dev/ttyUSB0\"\n\"Line B\"=\"/dev/ttyACM0\"\n"));
  Tapi().SelectedDevice.clear();
  bool chosen = false;
  WhileModal([] { return QApplication::activeModalWidget(); }, [] { DownThenEnter(); },
             [&] { chosen = Tapi().SelectDevice(); });
  EXPECT_TRUE(chosen);
  EXPECT_EQ(Tapi().SelectedDevice, "Line B");
}

// The Selected Modem field opens the device selection on Space, as on a click.
TEST_F(PickerKeys, SpaceInTheSelectedModemFieldChoosesADeviceThroughTheSelection) {
  WriteStore(
      Config("\"ComNum\"=dword:00000000\n") +
      Section(kLineDevicesKey, "\"Line A\"=\"/dev/ttyUSB0\"\n\"Line B\"=\"/dev/ttyACM0\"\n"));
  // Starts on the first device, so ending on Line B proves that the selection replaced it.
  Tapi().SelectedDevice = "Line A";
  std::string shown;
  WhileModal(
      [] { return W(Dialog()); },
      [&] {
        QWidget* edit = W(Dialog().Edit5);
        ASSERT_TRUE(TabTo(edit));
        // A modal loop within a modal loop: the key press opens the selection over the Setup
        // dialog and returns when it has closed.
        WhileModal(
            [] {
              // The Setup dialog is itself the active modal window at first. Null tells the inner
              // wait to go on until another window has taken that place.
              return QApplication::activeModalWidget() != W(Dialog())
                         ? QApplication::activeModalWidget()
                         : nullptr;
            },
            [] { DownThenEnter(); }, [edit] { QTest::keyClick(edit, Qt::Key_Space); });
        shown = Dialog().Edit5.Text();
        // The focus comes back to the field the selection was opened from.
        EXPECT_TRUE(QTest::qWaitFor([edit] { return QApplication::focusWidget() == edit; }, 2000));
        // OK closes the dialog, which lets the outer Click return; the device must still be the
        // chosen one after that.
        ASSERT_TRUE(TabTo(W(Dialog().BitBtn1)));
        QTest::keyClick(W(Dialog().BitBtn1), Qt::Key_Return);
      },
      [] { Form1->BitBtn2.Click(); });
  EXPECT_EQ(shown, "Line B");
  EXPECT_EQ(Tapi().SelectedDevice, "Line B");
}

}  // namespace
