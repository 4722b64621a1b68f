// The Setup dialog's port list under the mouse and the keyboard, in the dialog's own
// modal loop.
#include <QAbstractItemView>
#include <QComboBox>
#include <QGuiApplication>
#include <QLineEdit>
#include <QStyleHints>
#include <functional>
#include <string>
#include <vector>

#include "operator_input/operator.h"
#include "platform/os/serial_map.h"
#include "setup/setup_env.h"
#include "startup/main_form.h"

namespace {

class PortList : public SetupTest {
 protected:
  void SetUp() override {
    SetupTest::SetUp();
    Application->ModalScript = nullptr;  // the dialog runs its own loop
    WriteStore(Section(kSerialCommKey,
                       "\"/dev/pts/91\"=\"COM1\"\n\"/dev/pts/93\"=\"COM3\"\n"
                       "\"/dev/pts/95\"=\"COM5\"\n"));
    // A drop-down takes a release that comes within the double-click time of its
    // opening for the opening click's own; a test's click comes at once.
    double_click_ = QGuiApplication::styleHints()->mouseDoubleClickInterval();
    QGuiApplication::styleHints()->setMouseDoubleClickInterval(0);
  }
  void TearDown() override {
    QGuiApplication::styleHints()->setMouseDoubleClickInterval(double_click_);
    SetupTest::TearDown();
  }
  int double_click_ = 0;
  static QComboBox* Combo() { return qobject_cast<QComboBox*>(W(Dialog().CommPort)); }
  // The widget that holds the focus while the list has it.
  static QWidget* ListFocus() {
    QWidget* f = QApplication::focusWidget();
    return f == Combo()->lineEdit() ? f : W(Dialog().CommPort);
  }
  static bool InList() {
    QWidget* f = QApplication::focusWidget();
    return f && (f == Combo() || f == Combo()->lineEdit());
  }
  static bool TabIntoList(bool backwards) {
    for (int i = 0; i < 20 && !InList(); ++i) {
      if (backwards) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
      } else {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
      }
    }
    return InList();
  }
  // Opens the drop-down with the mouse, as on its arrow.
  static QAbstractItemView* DropDownByMouse() {
    QComboBox* combo = Combo();
    QTest::mouseClick(combo, Qt::LeftButton, {}, QPoint(combo->width() - 6, combo->height() / 2));
    QAbstractItemView* view = combo->view();
    EXPECT_TRUE(QTest::qWaitFor([view] { return view->isVisible(); }, 2000));
    return view;
  }
  static std::string StoredText(const std::string& name) {
    TRegistry reg;
    reg.SetRootKey(HKEY_LOCAL_MACHINE);
    if (!reg.OpenKeyReadOnly(kConfigKey) || !reg.ValueExists(name)) return "(missing)";
    return reg.ReadString(name);
  }
};

TEST_F(PortList, AMousePickThroughTheDropDownSelectsThePortAndOkStoresIt) {
  Dialog().CommPort.Clear();
  WhileModal([] { return W(Dialog()); },
             [] {
               QComboBox* combo = Combo();
               // The arrow at the right end opens the drop-down; entering fills it.
               QTest::mouseClick(combo, Qt::LeftButton, {},
                                 QPoint(combo->width() - 6, combo->height() / 2));
               QAbstractItemView* view = combo->view();
               ASSERT_TRUE(QTest::qWaitFor([view] { return view->isVisible(); }, 2000));
               const int index = combo->findText("COM5");
               ASSERT_GE(index, 0) << "the list was filled on entry";
               EXPECT_TRUE(QTest::qWaitForWindowExposed(view->window()));
               const QPoint at = view->visualRect(view->model()->index(index, 0)).center();
               QTest::mouseMove(view->viewport(), at);
               QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
               ASSERT_TRUE(QTest::qWaitFor([view] { return !view->isVisible(); }, 2000));
               EXPECT_EQ(Dialog().RadioGroup1.ItemIndex(), 5);
               EXPECT_EQ(Dialog().CommPort.Text(), "COM5") << "the choice stays in the field";
               EXPECT_EQ(Combo()->findText("COM5"), index) << "the list was not refilled";
               QTest::mouseClick(W(Dialog().BitBtn1), Qt::LeftButton);
             },
             [] { Form1->BitBtn2.Click(); });
  EXPECT_EQ(Dialog().ComNum, 5);
  EXPECT_EQ(Stored("ComNum"), 5);
  EXPECT_TRUE(BoxTexts().empty());
}

TEST_F(PortList, TabbingIntoTheListFillsIt) {
  Dialog().CommPort.Clear();
  Dialog().CommPort.Add("stale");
  WhileModal([] { return W(Dialog()); },
             [] {
               ASSERT_TRUE(TabTo(W(Dialog().CommPort)) || TabTo(Combo()->lineEdit()));
               EXPECT_EQ(Combo()->findText("stale"), -1);
               EXPECT_GE(Combo()->findText("COM3"), 0);
               QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
               Dialog().Close();  // the dialog has no cancel button
             },
             [] { Form1->BitBtn2.Click(); });
}

// COM4 is checked and the list's text reads "COM3"; only a choice of an entry
// changes the Comms Selection, whatever the focus does.
TEST_F(PortList, OnlyAChoiceOfAnEntryChangesTheCommsSelection) {
  const struct Case {
    const char* name;
    std::function<void()> act;  // ends with the focus out of the list
    int com;                    // stored by OK
  } cases[] = {
      {"Tab into the list and out again",
       [] {
         ASSERT_TRUE(TabIntoList(false));
         QTest::keyClick(ListFocus(), Qt::Key_Tab);
       },
       4},
      {"Shift+Tab into the list and out again",
       [] {
         ASSERT_TRUE(TabIntoList(true));
         QTest::keyClick(ListFocus(), Qt::Key_Backtab, Qt::ShiftModifier);
       },
       4},
      {"a click into its text",
       [] {
         QTest::mouseClick(Combo()->lineEdit(), Qt::LeftButton, {}, QPoint(8, 6));
         ASSERT_TRUE(InList());
         EXPECT_EQ(Dialog().CommPort.Text(), "COM3");
       },
       4},
      {"the arrows step to COM5",
       [] {
         ASSERT_TRUE(TabIntoList(false));
         const int target = Combo()->findText("COM5");
         ASSERT_GE(target, 0);
         for (int i = 0; i < 10 && Combo()->currentIndex() != target; ++i) {
           QTest::keyClick(ListFocus(), Qt::Key_Down);
         }
         EXPECT_EQ(Dialog().RadioGroup1.ItemIndex(), 5) << "chosen by the arrows";
       },
       5},
      {"a mouse pick of COM1",
       [] {
         QAbstractItemView* view = DropDownByMouse();
         const int index = Combo()->findText("COM1");
         ASSERT_GE(index, 0);
         const QPoint at = view->visualRect(view->model()->index(index, 0)).center();
         QTest::mouseMove(view->viewport(), at);
         QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
         ASSERT_TRUE(QTest::qWaitFor([view] { return !view->isVisible(); }, 2000));
         EXPECT_EQ(Dialog().RadioGroup1.ItemIndex(), 1);
       },
       1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteStore(Config("\"StartMode\"=dword:00000001\n\"Delay\"=dword:00000003\n"
                      "\"ComNum\"=dword:00000004\n\"Method\"=dword:00000001\n"
                      "\"NonTapi\"=dword:00000000\n\"Modem\"=\"Line A\"\n") +
               Section(kSerialCommKey,
                       "\"/dev/pts/91\"=\"COM1\"\n\"/dev/pts/93\"=\"COM3\"\n"
                       "\"/dev/pts/95\"=\"COM5\"\n"));
    Dialog().LoadSettings();  // COM4 checked already: the Setup button's load keeps the device
    Dialog().CommPort.SetText("COM3");
    WhileModal([] { return W(Dialog()); },
               [&] {
                 ASSERT_EQ(Dialog().RadioGroup1.ItemIndex(), 4);
                 c.act();
                 if (InList()) QTest::keyClick(ListFocus(), Qt::Key_Tab);
                 EXPECT_EQ(Dialog().RadioGroup1.ItemIndex(), c.com) << "after leaving the list";
                 QTest::mouseClick(W(Dialog().BitBtn1), Qt::LeftButton);
               },
               [] { Form1->BitBtn2.Click(); });
    EXPECT_EQ(Stored("ComNum"), c.com);
    EXPECT_EQ(StoredText("Modem"), c.com == 4 ? "Line A" : "") << "a COM choice drops the device";
    EXPECT_TRUE(BoxTexts().empty());
  }
}

// Typing a port's name and Enter chooses it; Enter then presses OK, as anywhere
// in the dialog outside a button.
TEST_F(PortList, TypedNameThenEnterChoosesThePortAndOkStoresIt) {
  WriteStore(Section(kSerialCommKey, "\"/dev/pts/91\"=\"COM1\"\n\"/dev/pts/96\"=\"COM6\"\n"));
  WhileModal([] { return W(Dialog()); },
             [] {
               ASSERT_TRUE(TabIntoList(false));
               QTest::keyClick(ListFocus(), Qt::Key_A, Qt::ControlModifier);
               QTest::keyClicks(ListFocus(), "com6");
               QTest::keyClick(ListFocus(), Qt::Key_Return);
             },
             [] { Form1->BitBtn2.Click(); });
  EXPECT_EQ(Dialog().CommPort.Text(), "COM6") << "the entry's own text";
  EXPECT_EQ(Stored("ComNum"), 6);
}

// A port plugged in while the focus is in the list shows when the list is opened,
// by the keyboard or by the mouse, in this opening of the dialog and the next.
TEST_F(PortList, OpeningTheListShowsTheMachinesPortsAsTheyAreNow) {
  const std::string com1 = "\"/dev/pts/91\"=\"COM1\"\n";
  WriteStore(Section(kSerialCommKey, com1));
  const auto plug = [&](const std::string& more) {
    WriteStore(Section(kSerialCommKey, com1 + more));
  };
  WhileModal([] { return W(Dialog()); },
             [&] {
               ASSERT_TRUE(TabIntoList(false));
               ASSERT_EQ(Combo()->findText("COM7"), -1);
               plug("\"/dev/pts/97\"=\"COM7\"\n");
               QTest::keyClick(ListFocus(), Qt::Key_Down, Qt::AltModifier);
               ASSERT_TRUE(QTest::qWaitFor([] { return Combo()->view()->isVisible(); }, 2000));
               EXPECT_GE(Combo()->findText("COM7"), 0) << "opened by the keyboard";
               QTest::keyClick(Combo()->view(), Qt::Key_Escape);
               ASSERT_TRUE(QTest::qWaitFor([] { return !Combo()->view()->isVisible(); }, 2000));
               Dialog().Close();  // with the focus still in the list
             },
             [] { Form1->BitBtn2.Click(); });
  plug("\"/dev/pts/98\"=\"COM8\"\n");
  WhileModal([] { return W(Dialog()); },
             [&] {
               QAbstractItemView* view = DropDownByMouse();
               EXPECT_GE(Combo()->findText("COM8"), 0) << "opened by the mouse";
               QTest::keyClick(view, Qt::Key_Escape);
               ASSERT_TRUE(QTest::qWaitFor([view] { return !view->isVisible(); }, 2000));
               Dialog().Close();
             },
             [] { Form1->BitBtn2.Click(); });
}

// A mouse press that moves the focus in and opens the list reads the ports once: a
// store that cannot be read is reported once.
TEST_F(PortList, APressThatEntersAndOpensTheListReadsThePortsOnce) {
  WriteStore(Section(kSerialCommKey, "\"/dev/pts/92\"=dword:00000002\n"));
  WhileModal([] { return W(Dialog()); },
             [] {
               if (InList()) QTest::keyClick(ListFocus(), Qt::Key_Tab);
               QAbstractItemView* view = DropDownByMouse();
               QTest::keyClick(view, Qt::Key_Escape);
               ASSERT_TRUE(QTest::qWaitFor([view] { return !view->isVisible(); }, 2000));
               Dialog().Close();
             },
             [] { Form1->BitBtn2.Click(); });
  EXPECT_EQ(BoxTexts(), std::vector<std::string>{"Invalid data type for '/dev/pts/92'"});
}

}  // namespace
