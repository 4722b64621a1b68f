// The Setup dialog's port list under the mouse and the keyboard, in the dialog's own
// modal loop.
#include <QAbstractItemView>
#include <QComboBox>
#include <QGuiApplication>
#include <QLineEdit>
#include <QStyleHints>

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

}  // namespace
