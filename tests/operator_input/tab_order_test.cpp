// Every window's tab cycle under real Tab and Shift+Tab presses, from the focus the
// window opens with; grids and lists as one stop each, left by Tab, moved in by the
// arrows; the default button drawn on the focused button.
#include <QAbstractItemView>
#include <QApplication>
#include <QPushButton>
#include <QRadioButton>
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "operator_input/operator.h"
#include "platform/comms/phone_selector.h"
#include "platform/comms/phonebook_editor.h"
#include "setup/setup_env.h"
#include "startup/main_form.h"
#include "windows/cancel_session_form.h"
#include "windows/change_manager_param.h"
#include "windows/change_param.h"
#include "windows/manager_form.h"
#include "windows/manager_params_form.h"
#include "windows/parameter_form.h"
#include "windows/start_session_form.h"
#include "windows/status_form.h"
#include "windows/velto_direct.h"

namespace {

using Names = std::vector<std::string>;

// Two entries give the lists a second row, without which an arrow key would have nowhere to go.
const char* const kTwoEntries =
    "[Index]\nOffice=#\nHome=#\n\n[Defaults]\n_Entries=2\n\n"
    "[Office]\nNumber=12345\n\n[Home]\nNumber=555\n";

// A window as the operator meets it: what it shows, how it is opened, and its
// focusable controls in the order of its layout's tab orders.
struct Window {
  const char* name;
  // Called by WhileOpen right before the window is opened, to set what decides its focus or its
  // controls.
  std::function<void()> prepare;
  bool modal;
  // A function and not a pointer, because the picker windows can be found only while they are the
  // active modal window.
  std::function<QWidget*()> widget;  // the window, once it is open
  std::function<void()> open;        // a modal one returns when it has closed
  // Object names. The first must be the control that has the focus when the window opens, since
  // the walk compares from there.
  Names order;
};

// The control of `names` that holds the focus, or what else does.
std::string Focused(const Names& names, QWidget* window) {
  // Climbs from the focus widget through its parents to the first one with a listed name, so a
  // radio button inside RadioGroup1 counts as RadioGroup1. The other results are in angle
  // brackets; they match no control name and show in the failure message where the focus went.
  QWidget* f = QApplication::focusWidget();
  if (!f) return "<no focus>";
  if (f->window() != window) return "<focus in " + f->window()->windowTitle().toStdString() + ">";
  for (QWidget* w = f; w && w != window; w = w->parentWidget()) {
    const std::string name = w->objectName().toStdString();
    if (std::find(names.begin(), names.end(), name) != names.end()) return name;
  }
  return "<" + std::string(f->metaObject()->className()) + " " + f->objectName().toStdString() +
         ">";
}

// A radio item holding the focus while another item of its group is the checked one.
bool OnAnUncheckedItem() {
  // Gives false for a group in which no item is checked, since the focus then has no checked item
  // to go to.
  auto* item = qobject_cast<QRadioButton*>(QApplication::focusWidget());
  if (!item || item->isChecked()) return false;
  const auto items = item->parentWidget()->findChildren<QRadioButton*>();
  return std::any_of(items.begin(), items.end(), [](QRadioButton* r) { return r->isChecked(); });
}

// Falls back to the active window when no widget has the focus, so that a walk can go on and
// report "<no focus>" where it happened.
void Press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
  QWidget* f = QApplication::focusWidget();
  QTest::keyClick(f ? f : QApplication::activeWindow(), key, modifiers);
}

class TabOrder : public SetupTest {
 protected:
  void SetUp() override {
    SetupTest::SetUp();
    Application->ModalScript = nullptr;  // every window runs its own loop
    // No box belongs in a walk: one that shows fails the test at once.
    Application->BoxScript = [](const TBoxRecord& box) {
      // Answers the box as well as recording the failure, so the walk continues to its end.
      ADD_FAILURE() << "unexpected box: " << box.Text;
      return IDCANCEL;
    };
    WriteText(book.Path() + "/VeltoPhoneBook.INI", kTwoEntries);
    Dialog().ApdPhonebook1.SetFileName(book / "VeltoPhoneBook.INI");
    // Two devices, for the same reason as the two phone-book entries.
    WriteStore(
        Section(kLineDevicesKey, "\"Line A\"=\"/dev/ttyUSB0\"\n\"Line B\"=\"/dev/ttyACM0\"\n"));
    std::memset(TimerForm->CommandSlots, 0, sizeof TimerForm->CommandSlots);
    // Room 5: ready, with a facial unit; room 6: running; room 8: a lamp bed with both
    // lamp options.
    for (int room : {5, 6, 8}) {
      TimerForm->BedType[room] = 1;
      TimerForm->BedFacial[room] = 0;
      TimerForm->BedMaxTime[room] = 30;
      TimerForm->BedStatus[room] = 0;
    }
    // The rooms differ so that the windows do: the facial unit brings CheckBox1 into room 5's
    // start dialog, type 45 brings CheckBox2 and CheckBox3 into room 8's, and status 3 makes room
    // 6 open the cancel dialog.
    TimerForm->BedFacial[5] = 1;
    TimerForm->BedStatus[6] = 3;
    TimerForm->BedType[8] = 45;
    ParameterForm->Edit1.SetText("");  // lock value 0: an empty password opens it
    TimerForm->BedParams[1][6] = 0;
  }

  static QWidget* Modal() { return QApplication::activeModalWidget(); }
  // Takes the form's global pointer by reference and reads it when the function is called, not
  // when the list is built. The pointer passed in must therefore outlive the returned function, as
  // the globals do.
  template <typename F>
  static std::function<QWidget*()> Of(F* const& form) {
    return [&form] { return W(*form); };
  }

  // The order lists are the expectation of the walk: a control added to a window, or moved in its
  // tab order, has to be entered here too.
  std::vector<Window> Windows() {
    const auto none = [] {};
    // Copies the form pointer at the time the list is built, unlike Of, so the forms must exist
    // before Windows is called.
    const auto show = [](TForm* form) { return [form] { form->Show(); }; };
    return {
        {"main window",
         none,
         false,
         Of(Form1),
         show(Form1),
         {"BitBtn1", "BitBtn2", "BitBtn3", "Memo1"}},
        {"Setup",
         [] { Dialog().RadioGroup1.SetItemIndex(5); },
         true,
         Of(SetupForm),
         [] { SetupForm->ShowModal(); },
         {"RadioGroup1", "Edit1", "RadioGroup3", "RadioGroup2", "Edit5", "BitBtn1", "BitBtn3",
          "CheckBox1", "BitBtn2", "CheckBox2", "RadioGroup4", "CheckBox3", "CommPort"}},
        {"Intercom Setup",
         [] {
           // Both groups get a checked item, on which Tab is expected to enter them.
           IntercomForm->RadioGroup1.SetItemIndex(2);
           IntercomForm->RadioGroup2.SetItemIndex(1);
         },
         true,
         Of(IntercomForm),
         [] { IntercomForm->ShowModal(); },
         {"BitBtn1", "RadioGroup1", "RadioGroup2"}},
        {"start session, facial room",
         none,
         true,
         Of(StartSessionForm),
         [] { ManagerForm->StringGrid1.Select(1, 5); },
         {"Edit1", "Edit2", "BitBtn1", "BitBtn2", "CheckBox1"}},
        {"start session, lamp room",
         none,
         true,
         Of(StartSessionForm),
         [] { ManagerForm->StringGrid1.Select(1, 8); },
         {"Edit1", "Edit2", "BitBtn1", "BitBtn2", "CheckBox2", "CheckBox3"}},
        {"cancel session",
         none,
         true,
         Of(CancelSessionForm),
         [] { ManagerForm->StringGrid1.Select(1, 6); },
         {"Edit1", "BitBtn1", "BitBtn2"}},
        {"change parameter",
         none,
         true,
         Of(ChangeParam),
         [] { ParameterForm->StringGrid1.Select(3, 2); },
         {"BitBtn1", "BitBtn2", "Edit1"}},
        {"change Manager parameter",
         none,
         true,
         Of(ChangeManagerParam),
         [] { ManagerParamsForm->StringGrid1.Select(1, 4); },
         {"Edit1", "BitBtn1", "BitBtn2"}},
        {"Manager access",
         none,
         false,
         Of(ManagerForm),
         show(ManagerForm),
         {"ListBox1", "Button1", "StringGrid1"}},
        {"direct access",
         none,
         false,
         Of(VeltoDirect),
         show(VeltoDirect),
         {"Edit1", "BitBtn1", "Edit2", "Button1", "StringGrid1"}},
        {"bed parameters",
         none,
         false,
         Of(ParameterForm),
         show(ParameterForm),
         {"StringGrid1", "BitBtn1", "Edit1"}},
        {"Manager parameter list",
         none,
         false,
         Of(ManagerParamsForm),
         show(ManagerParamsForm),
         {"StringGrid1"}},
        {"comms status", none, false, Of(StatusForm), show(StatusForm), {"StringGrid1", "BitBtn1"}},
        {"phone-book editor",
         none,
         true,
         Modal,
         [] { Dialog().ApdPhonebookEditor1.Execute(); },
         {"EntryList", "NameEdit", "NumberEdit", "AddButton", "ChangeButton", "RemoveButton",
          "CloseButton"}},
        {"number picker",
         none,
         true,
         Modal,
         [] { Dialog().ApdPhoneNumberSelector1.Execute(); },
         {"NumberEdit", "EntryList", "OkButton", "CancelButton1"}},
        {"device selection",
         none,
         true,
         Modal,
         [] { TimerForm->ApdTapiDevice1.SelectDevice(); },
         {"DeviceList", "OkButton", "CancelButton1"}},
    };
  }

  // The result refers into windows_, which the next call replaces, so use one window to the end
  // before looking up another.
  const Window& Find(const std::string& name) {
    windows_ = Windows();
    for (const Window& w : windows_) {
      if (name == w.name) return w;
    }
    // An exception fails the test, so a misspelt window name cannot pass unnoticed.
    throw std::runtime_error("no window " + name);
  }

  // Opens the window, runs `act` in it, and closes it again (as its close box).
  static void WhileOpen(const Window& w, const std::function<void()>& act) {
    w.prepare();
    if (w.modal) {
      // open blocks until the window has closed, so act runs from inside the window's loop, and
      // the close after it is what lets open return.
      WhileModal(
          w.widget,
          [&] {
            act();
            w.widget()->close();
          },
          w.open);
      return;
    }
    w.open();
    // Show returns at once, and the first focus counts only when the window is active. If it never
    // becomes active, act is not run and the test has failed.
    ASSERT_TRUE(QTest::qWaitForWindowActive(w.widget()));
    act();
    if (w.widget() != W(*Form1)) w.widget()->close();  // closing the main window ends the run
  }

  TempFolder book;
  std::vector<Window> windows_;
};

// Takes n + 1 names each way for n controls, the last one closing the cycle. For the cancel
// dialog, forward is Edit1, BitBtn1, BitBtn2, Edit1 and backward is Edit1, BitBtn2, BitBtn1,
// Edit1.
TEST_F(TabOrder, TabAndShiftTabWalkEachWindowsLayoutOrderFromItsFirstFocus) {
  for (const Window& w : Windows()) {
    SCOPED_TRACE(w.name);
    Names forward, backward;
    bool unchecked = false;
    WhileOpen(w, [&] {
      QWidget* window = w.widget();
      const size_t n = w.order.size();
      // The focus before any key is part of the result, so a window that opens on the wrong
      // control fails even if its cycle is right.
      forward.push_back(Focused(w.order, window));
      for (size_t i = 0; i < n; ++i) {
        Press(Qt::Key_Tab);
        forward.push_back(Focused(w.order, window));
        // Once true it stays true, so a single wrong entry into a group in either direction is
        // kept until the check after the window has closed.
        unchecked = unchecked || OnAnUncheckedItem();
      }
      // The walk back starts where the walk forward ended, which is the first control again when
      // the cycle is right.
      backward.push_back(Focused(w.order, window));
      for (size_t i = 0; i < n; ++i) {
        Press(Qt::Key_Backtab, Qt::ShiftModifier);  // as a keyboard sends Shift+Tab
        backward.push_back(Focused(w.order, window));
        unchecked = unchecked || OnAnUncheckedItem();
      }
    });
    Names expected_forward = w.order;
    expected_forward.push_back(w.order.front());
    Names expected_backward = {w.order.front()};
    // The test comes before the decrement, so the unsigned index ends at 0 without wrapping: for
    // three controls i runs 2, 1, 0.
    for (size_t i = w.order.size(); i-- > 0;) expected_backward.push_back(w.order[i]);
    EXPECT_EQ(forward, expected_forward) << "Tab from the first focus";
    EXPECT_EQ(backward, expected_backward) << "Shift+Tab";
    EXPECT_FALSE(unchecked) << "a radio group took the focus on an item it has not checked";
  }
}

TEST_F(TabOrder, ARadioGroupTakesTheFocusOnItsCheckedItem) {
  const Window& setup = Find("Setup");
  WhileOpen(setup, [] {
    // The preparation of "Setup" checks item 5, so the focus must be on that button and not on the
    // first of the group.
    auto* com5 = qobject_cast<QRadioButton*>(QApplication::focusWidget());
    ASSERT_NE(com5, nullptr) << "Setup opens on its Comms Selection";
    // The ampersand is Qt's mark for the shortcut letter and is part of what text() returns.
    EXPECT_EQ(com5->text().toStdString(), "COM&5");
    // Space on the item the focus entered on changes nothing.
    Press(Qt::Key_Space);
    EXPECT_EQ(Dialog().RadioGroup1.ItemIndex(), 5);
    // The arrows choose within the group; Tab then leaves it, and Shift+Tab comes back
    // to the item now chosen.
    Press(Qt::Key_Down);
    EXPECT_EQ(Dialog().RadioGroup1.ItemIndex(), 6);
    Press(Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), W(Dialog().Edit1));
    // Shift+Tab in its other form, Key_Tab with the modifier; the walk above sends Key_Backtab. Qt
    // moves the focus back for both.
    Press(Qt::Key_Tab, Qt::ShiftModifier);
    auto* item = qobject_cast<QRadioButton*>(QApplication::focusWidget());
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->text().toStdString(), "COM&6");
  });
  // WhileOpen closed the dialog without OK, and ComNum holds the item chosen by the arrow all the
  // same.
  EXPECT_EQ(Dialog().ComNum, 6);
}

TEST_F(TabOrder, TabLeavesEveryGridAndListAndTheArrowsMoveWithinIt) {
  const struct Case {
    const char* window;
    const char* list;
    Qt::Key arrow;
    // Where Tab and Shift+Tab lead from the list, round the ends of the cycle: the Manager
    // window's grid is the last stop, so its next is ListBox1. A window with a single stop leads
    // back to the grid itself.
    const char* next;
    const char* previous;
  } cases[] = {
      {"Manager access", "StringGrid1", Qt::Key_Down, "ListBox1", "Button1"},
      {"Manager access", "ListBox1", Qt::Key_Down, "Button1", "StringGrid1"},
      {"Manager parameter list", "StringGrid1", Qt::Key_Down, "StringGrid1", "StringGrid1"},
      {"bed parameters", "StringGrid1", Qt::Key_Right, "BitBtn1", "Edit1"},
      {"direct access", "StringGrid1", Qt::Key_Right, "Edit1", "Button1"},
      {"comms status", "StringGrid1", Qt::Key_Right, "BitBtn1", "BitBtn1"},
      {"phone-book editor", "EntryList", Qt::Key_Down, "NameEdit", "CloseButton"},
      {"number picker", "EntryList", Qt::Key_Down, "OkButton", "NumberEdit"},
      {"device selection", "DeviceList", Qt::Key_Down, "OkButton", "CancelButton1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.window) + ": " + c.list);
    // The list box needs lines for the arrows to move over, and is emptied first because the loop
    // fills it again for each case.
    ManagerForm->ListBox1.Clear();
    for (const char* line : {"one", "two", "three"}) ManagerForm->ListBox1.Add(line);
    const Window& w = Find(c.window);
    WhileOpen(w, [&] {
      QWidget* window = w.widget();
      const Names all = w.order;
      // Bounded at one press more than the window has stops, so a list that Tab never reaches ends
      // the loop and fails at the assertion below.
      for (size_t i = 0; i <= all.size() && Focused(all, window) != c.list; ++i) {
        Press(Qt::Key_Tab);
      }
      ASSERT_EQ(Focused(all, window), c.list);
      auto* view = qobject_cast<QAbstractItemView*>(QApplication::focusWidget());
      ASSERT_NE(view, nullptr);
      // Taken after the list has the focus, so a current cell that is set on entry does not count
      // as moved by the arrows.
      const QModelIndex before = view->currentIndex();
      Press(c.arrow);
      // The two-entry lists have one step to give, from row 1 to row 2. The second press then
      // finds no further row and must neither move back nor leave the list.
      Press(c.arrow);
      EXPECT_NE(view->currentIndex(), before) << "the arrows move the current cell";
      EXPECT_EQ(Focused(all, window), c.list) << "and stay in the list";
      Press(Qt::Key_Tab);
      EXPECT_EQ(Focused(all, window), c.next) << "Tab";
      // Returns to the list first, which also checks the way back from the next control, so that
      // the second Shift+Tab starts from the list.
      Press(Qt::Key_Tab, Qt::ShiftModifier);
      EXPECT_EQ(Focused(all, window), c.list);
      Press(Qt::Key_Tab, Qt::ShiftModifier);
      EXPECT_EQ(Focused(all, window), c.previous) << "Shift+Tab";
    });
  }
}

// The up-down arrows are no stop of their own: Up and Down in the edit they step press
// them, as the arrows' clicks do.
TEST_F(TabOrder, TheArrowKeysInAnUpDownsEditPressItsArrows) {
  // The numbers cross over: UpDown1 steps Edit2, the bed number, and UpDown2 steps Edit1. The
  // positions 3 and 25 therefore show as 4 after Up in Edit2 and as 24 after Down in Edit1.
  VeltoDirect->UpDown1.SetPosition(3);
  VeltoDirect->UpDown2.SetPosition(25);
  TimerForm->DirectBed = 3;
  // A mark left in the parameters: taking over a new bed number must clear it, which tells a
  // handled step from a mere change of the edit's text.
  TimerForm->DirectParams[7] = 99;
  WhileOpen(Find("direct access"), [] {
    ASSERT_TRUE(TabTo(W(VeltoDirect->Edit2)));
    Press(Qt::Key_Up);
    EXPECT_EQ(VeltoDirect->Edit2.Text(), "4");
    EXPECT_EQ(TimerForm->DirectBed, 4) << "the bed number is taken as by a click";
    EXPECT_EQ(TimerForm->DirectParams[7], 0);
    Press(Qt::Key_Down);
    EXPECT_EQ(TimerForm->DirectBed, 3);
    ASSERT_TRUE(TabTo(W(VeltoDirect->Edit1)));
    Press(Qt::Key_Down);
    EXPECT_EQ(VeltoDirect->Edit1.Text(), "24");
    // The bed is still 3 after Down in Edit1, so that step did not reach the bed number.
    EXPECT_EQ(TimerForm->DirectBed, 3) << "the other arrows run no handler";
  });
}

TEST_F(TabOrder, TheFocusedButtonIsDrawnAsTheDefault) {
  const struct Case {
    const char* window;
    const char* button;  // another button than the default one
    const char* entry;   // a control that is no button
  } cases[] = {
      {"start session, facial room", "BitBtn2", "Edit2"},
      {"change parameter", "BitBtn2", "Edit1"},
      {"Setup", "BitBtn3", "CheckBox1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.window);
    const Window& w = Find(c.window);
    WhileOpen(w, [&] {
      QWidget* window = w.widget();
      // Collects all buttons marked as default, so the comparison with a list of one name also
      // fails when two are marked or none is.
      const auto drawn = [window] {
        Names names;
        for (auto* b : window->findChildren<QPushButton*>()) {
          if (b->isDefault()) names.push_back(b->objectName().toStdString());
        }
        return names;
      };
      for (size_t i = 0; i <= w.order.size() && Focused(w.order, window) != c.button; ++i) {
        Press(Qt::Key_Tab);
      }
      EXPECT_EQ(drawn(), Names{c.button});
      // Goes on in the same direction and round the end if need be: in the facial room's dialog
      // Tab leads from BitBtn2 over CheckBox1 and Edit1 to Edit2, three presses.
      for (size_t i = 0; i <= w.order.size() && Focused(w.order, window) != c.entry; ++i) {
        Press(Qt::Key_Tab);
      }
      // BitBtn1 is the default in all three windows, so leaving the buttons for another control
      // must hand the mark back to it.
      EXPECT_EQ(drawn(), Names{"BitBtn1"}) << "the form's default button again";
    });
  }
}

}  // namespace
