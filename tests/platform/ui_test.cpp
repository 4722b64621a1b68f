// The class library semantics the windows rely on.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QFontMetrics>
#include <QFrame>
#include <QImage>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <algorithm>

#include "platform/text/exceptions.h"
#include "platform/ui/application.h"
#include "platform/ui/form.h"
#include "platform/ui/timer.h"
#include "support/operator_hand.h"

namespace {

class Ui : public ::testing::Test {
 protected:
  void SetUp() override {
    Application->Boxes.clear();
    Application->BoxScript = [](const TBoxRecord&) { return IDOK; };
    Application->ModalScript = nullptr;
  }
  void TearDown() override {
    Application->BoxScript = nullptr;
    Application->ModalScript = nullptr;
  }
  static QWidget* W(TControl& c) { return c.Native(); }
};

TEST_F(Ui, RadioGroupIndexFromCodeClampsAndRunsClickOnlyOnChange) {
  TForm form("F", "F");
  TRadioGroup group(&form, "RadioGroup1", 8, 8, 100, 120, "Group", {"A", "B", "C"});
  int clicks = 0;
  group.OnClick = [&] { ++clicks; };
  EXPECT_EQ(group.ItemIndex(), -1);
  group.SetItemIndex(1);
  EXPECT_EQ(clicks, 1);
  group.SetItemIndex(1);  // unchanged: nothing
  EXPECT_EQ(clicks, 1);
  group.SetItemIndex(12);  // clamped to the last item
  EXPECT_EQ(group.ItemIndex(), 2);
  EXPECT_EQ(clicks, 2);
  group.SetItemIndex(12);  // clamps to the index it already has: nothing
  EXPECT_EQ(clicks, 2);
  group.SetItemIndex(-7);
  EXPECT_EQ(group.ItemIndex(), -1);
  EXPECT_EQ(clicks, 3);
  for (auto* b : W(group)->findChildren<QRadioButton*>()) EXPECT_FALSE(b->isChecked());
}

TEST_F(Ui, OperatorClicksRunHandlersOnce) {
  TForm form("F", "F");
  form.SetClientSize(300, 200);
  TRadioGroup group(&form, "RadioGroup1", 8, 8, 120, 120, "Group", {"A", "B"});
  TCheckBox box(&form, "CheckBox1", 140, 8, 100, 17, "Box");
  int group_clicks = 0, box_clicks = 0;
  group.OnClick = [&] { ++group_clicks; };
  box.OnClick = [&] { ++box_clicks; };
  form.Show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(W(form)));
  auto radios = W(group)->findChildren<QRadioButton*>();
  ASSERT_EQ(radios.size(), 2);
  QTest::mouseClick(radios[1], Qt::LeftButton, {}, QPoint(6, 10));
  EXPECT_EQ(group.ItemIndex(), 1);
  EXPECT_EQ(group_clicks, 1);
  QTest::mouseClick(radios[1], Qt::LeftButton, {},
                    QPoint(6, 10));  // the selected item again: no change
  EXPECT_EQ(group_clicks, 1);
  EXPECT_TRUE(radios[1]->isChecked());
  QTest::mouseClick(radios[0], Qt::LeftButton, {}, QPoint(6, 10));
  EXPECT_FALSE(radios[1]->isChecked());
  EXPECT_EQ(group_clicks, 2);

  QTest::mouseClick(W(box), Qt::LeftButton, {}, QPoint(6, 8));
  EXPECT_TRUE(box.Checked());
  EXPECT_EQ(box_clicks, 1);
  box.SetChecked(true);  // unchanged from code: nothing
  EXPECT_EQ(box_clicks, 1);
  box.SetChecked(false);
  EXPECT_EQ(box_clicks, 2);
  form.Hide();
}

TEST_F(Ui, ShowModalRunsNestedLoopWithTimersFiring) {
  TForm dialog("D", "Dialog");
  TBitBtn ok(&dialog, "BitBtn1", 8, 8, 75, 25, "OK", bkOK);
  int ticks = 0;
  TTimer timer(10, false);
  timer.OnTimer = [&] {
    if (++ticks == 5) ok.Click();  // the operator presses OK after a while
  };
  timer.SetEnabled(true);
  const int result = dialog.ShowModal();
  timer.SetEnabled(false);
  EXPECT_EQ(result, mrOk);
  EXPECT_GE(ticks, 5);
  EXPECT_FALSE(dialog.IsVisible());
}

// A tick that opens a real message box (its own nested loop, nothing scripted) gets
// the following ticks inside that loop; they run one at a time, never inside each
// other, and stop when the timer is switched off while the box is still up.
TEST_F(Ui, ATimerKeepsTickingInsideAModalBoxItsOwnTickOpened) {
  Application->BoxScript = nullptr;
  TTimer timer(10, false);
  int ticks = 0, depth = 0, deepest = 0, under_box = 0, after_off = 0;
  bool off = false;
  timer.OnTimer = [&] {
    ++ticks;
    ++depth;
    deepest = std::max(deepest, depth);
    if (off) ++after_off;
    if (ticks == 1) {
      Application->MessageBox("Under the box", "Box", MB_OK);
    } else {
      ++under_box;
    }
    --depth;
  };
  // The operator presses OK a while after the timer went off under the box, or
  // gives up waiting for the ticks after about two seconds.
  int polls = 0, off_at = 0;
  OperatorHand hand([&] {
    if (OpenBoxText().empty()) return false;
    ++polls;
    if (under_box >= 5 && !off) {
      off = true;
      off_at = polls;
      timer.SetEnabled(false);
    }
    if (!(off && polls >= off_at + 10) && polls < 400) return false;
    PressBoxOk();
    return true;
  });
  timer.SetEnabled(true);
  ASSERT_TRUE(QTest::qWaitFor([&] { return hand.Done() && depth == 0; }, 5000));
  EXPECT_GE(under_box, 5);
  EXPECT_EQ(deepest, 2);
  EXPECT_EQ(after_off, 0);
  ASSERT_EQ(Application->Boxes.size(), 1u);
  EXPECT_EQ(Application->Boxes[0].Result, IDOK);
}

// A tick that fails shows its error box with the timer still on; the timer's own ticks
// wait until the box is closed (a handler that keeps failing must not stack boxes),
// then go on.
TEST_F(Ui, ATimerWaitsWhileItsFailedTicksErrorBoxIsUp) {
  Application->BoxScript = nullptr;
  TTimer timer(10, false);
  int ticks = 0;
  timer.OnTimer = [&] {
    if (++ticks == 1) throw Exception("tick failed");
  };
  int polls = 0, ticks_under_box = -1;
  OperatorHand hand([&] {
    if (OpenBoxText().empty() || ++polls < 20) return false;  // about 100 ms, 10 intervals
    ticks_under_box = ticks;
    PressBoxOk();
    return true;
  });
  timer.SetEnabled(true);
  ASSERT_TRUE(QTest::qWaitFor([&] { return hand.Done() && ticks >= 3; }, 5000));
  timer.SetEnabled(false);
  EXPECT_EQ(ticks_under_box, 1);
  ASSERT_EQ(Application->Boxes.size(), 1u);
  EXPECT_EQ(Application->Boxes[0].Text, "tick failed");
  EXPECT_EQ(Application->Boxes[0].Flags, MB_OK | MB_ICONSTOP);
}

TEST_F(Ui, CloseBoxGivesCancelToModalForm) {
  TForm dialog("D", "Dialog");
  TTimer timer(10, false);
  timer.OnTimer = [&] { W(dialog)->close(); };
  timer.SetEnabled(true);
  EXPECT_EQ(dialog.ShowModal(), mrCancel);
  timer.SetEnabled(false);
}

TEST_F(Ui, HideRunsOnHideByCodeAndByCloseBox) {
  TForm form("F", "F");
  int hides = 0;
  form.OnHide = [&] { ++hides; };
  form.Hide();  // not visible: nothing
  EXPECT_EQ(hides, 0);
  form.Show();
  form.Hide();
  EXPECT_EQ(hides, 1);
  form.Show();
  W(form)->close();  // the close box
  EXPECT_FALSE(form.IsVisible());
  EXPECT_EQ(hides, 2);
}

TEST_F(Ui, WithoutTheSystemMenuAWindowManagerCloseChangesNothing) {
  TForm form("F", "F");
  form.SetBorderStyle(bsDialog);
  form.SetBorderIcons(0);
  int hides = 0;
  form.OnHide = [&] { ++hides; };
  form.Show();
  W(form)->close();  // as a window manager's close (a shortcut) would ask
  EXPECT_TRUE(form.IsVisible());
  EXPECT_EQ(hides, 0);
  form.Hide();  // by code, as ever
  EXPECT_FALSE(form.IsVisible());
  EXPECT_EQ(hides, 1);
}

TEST_F(Ui, ListBoxBorderAndItemHeight) {
  TForm form("F", "F");
  TListBox log(&form, "ListBox1", 0, 0, 150, 100);
  auto* list = static_cast<QListWidget*>(W(log));
  EXPECT_EQ(log.BorderStyle(), bsSingle);
  EXPECT_GT(list->frameWidth(), 0);
  log.SetBorderStyle(bsNoBorder);
  EXPECT_EQ(log.BorderStyle(), bsNoBorder);
  EXPECT_EQ(list->frameWidth(), 0);

  log.SetFont({"Arial", 8, clWindowText, fsNone});
  log.Add("first");
  log.Add("second");
  log.SetItemHeight(14);
  EXPECT_EQ(log.ItemHeight(), 14);
  form.Show();
  EXPECT_EQ(list->visualItemRect(list->item(0)).height(), 14);
  EXPECT_EQ(list->visualItemRect(list->item(1)).top(), 14);
  log.Insert(0, "newest");  // lines added later get the same height
  EXPECT_EQ(list->visualItemRect(list->item(2)).top(), 28);
  form.Hide();
}

TEST_F(Ui, PanelBevelWidth) {
  TForm form("F", "F");
  TPanel panel(&form, "Panel1", 0, 0, 100, 50);
  EXPECT_EQ(panel.BevelWidth(), 1);
  panel.SetBevelWidth(2);
  EXPECT_EQ(panel.BevelWidth(), 2);
  EXPECT_EQ(static_cast<QFrame*>(W(panel))->contentsRect(), QRect(2, 2, 96, 46));
}

TEST_F(Ui, AFormThatIsNotScaledSizesItsFontsInPixels) {
  TForm form("F", "F");
  TLabel before(&form, "Label1", 8, 8, 0, 0, "Before");
  before.SetFont({"Arial", 9, clWindowText, fsNone});
  TLabel inherits(&form, "Label2", 8, 30, 0, 0, "Inherits");
  form.SetScaled(false);
  form.SetFont(TFont{});
  TLabel after(&form, "Label3", 8, 50, 0, 0, "After");
  after.SetFont({"Arial", 22, clWindowText, fsBold});
  // The class library's font height for 96 dpi: points * 96 / 72, rounded.
  EXPECT_EQ(W(form)->font().pixelSize(), 11);
  EXPECT_EQ(W(inherits)->font().pixelSize(), 11);
  EXPECT_EQ(W(before)->font().pixelSize(), 12);
  EXPECT_EQ(W(after)->font().pixelSize(), 29);
  EXPECT_EQ(form.Font().Size, 8);
  EXPECT_EQ(after.Font().Size, 22);
  EXPECT_TRUE(W(after)->font().bold());

  form.SetScaled(true);  // back to points
  EXPECT_EQ(W(before)->font().pointSize(), 9);
  EXPECT_EQ(W(inherits)->font().pointSize(), 8);
}

TEST_F(Ui, MsSansSerifIsDrawnNarrowerThanItsStandIn) {
  TForm form("F", "F");
  TLabel label(&form, "Label1", 8, 8, 0, 0, "Application: V99.99");
  label.SetFont(TFont{});
  const QFont shown = W(label)->font();
  QFont stand_in(QFontInfo(shown).family());
  stand_in.setPointSize(8);
  const int narrow = QFontMetrics(shown).horizontalAdvance("Application: V99.99");
  const int wide = QFontMetrics(stand_in).horizontalAdvance("Application: V99.99");
  EXPECT_LT(narrow, wide * 9 / 10) << QFontInfo(shown).family().toStdString();
  EXPECT_EQ(label.Font().Name, "MS Sans Serif");

  TLabel arial(&form, "Label2", 8, 30, 0, 0, "Arial");
  arial.SetFont({"Arial", 8, clWindowText, fsNone});
  EXPECT_EQ(W(arial)->font().stretch(), QFont().stretch()) << "other names are left as they are";
}

TEST_F(Ui, AcceleratorPressesButton) {
  TForm form("F", "F");
  form.SetClientSize(200, 100);
  TBitBtn start(&form, "BitBtn1", 8, 8, 65, 25, "&Start");
  TEdit edit(&form, "Edit1", 8, 40, 65, 21);
  int clicks = 0;
  start.OnClick = [&] { ++clicks; };
  form.Show();
  QApplication::setActiveWindow(W(form));
  ASSERT_TRUE(QTest::qWaitForWindowActive(W(form)));
  edit.SetFocus();
  QTest::keyClick(W(form)->windowHandle(), Qt::Key_S, Qt::AltModifier);
  (void)QTest::qWaitFor([&] { return clicks > 0; }, 1000);  // the press is animated
  EXPECT_EQ(clicks, 1);
  form.Hide();
}

// Controls without a number follow the siblings made before them; a container stands
// for its controls; a radio group with nothing checked is entered on its first item.
TEST_F(Ui, TabFollowsTheTabOrderNumbersWithinEachContainer) {
  TForm form("F", "F");
  form.SetClientSize(300, 200);
  TEdit last(&form, "Last", 8, 8, 65, 21, "", TTabOrder{4});
  TPanel panel(&form, "Panel", 8, 40, 200, 100, "", TTabOrder{0});
  TCheckBox box(&panel, "Box", 8, 8, 80, 17, "Box");
  TRadioGroup group(&panel, "Group", 8, 30, 150, 60, "Group", {"One", "Two"});
  TGroupBox frame(&form, "Frame", 210, 40, 80, 40, "Frame", TTabOrder{1});
  TLabel label(&frame, "Label", 8, 16, 0, 0, "Label");
  TBitBtn off(&form, "Off", 8, 150, 65, 25, "Off", bkCustom, TTabOrder{2});
  TBitBtn on(&form, "On", 80, 150, 65, 25, "On", bkCustom, TTabOrder{3});
  off.SetEnabled(false);
  form.Show();
  ASSERT_TRUE(QTest::qWaitForWindowActive(W(form)));
  QWidget* first = W(group)->findChildren<QRadioButton*>().front();
  const std::vector<QWidget*> expected = {W(box), first, W(on), W(last), W(box)};
  std::vector<QWidget*> seen = {QApplication::focusWidget()};
  for (size_t i = 1; i < expected.size(); ++i) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    seen.push_back(QApplication::focusWidget());
  }
  EXPECT_EQ(seen, expected);
  form.Hide();
}

TEST_F(Ui, FontsAndColoursByName) {
  TForm form("F", "F");
  TLabel label(&form, "Label1", 8, 8, 0, 0, "Text");
  label.SetFont({"MS Sans Serif", 9, clRed, fsBold});
  const QFont f = W(label)->font();
  EXPECT_EQ(f.family().toStdString(), "MS Sans Serif");
  EXPECT_EQ(f.pointSize(), 9);
  EXPECT_TRUE(f.bold());
  EXPECT_EQ(W(label)->palette().color(QPalette::WindowText), QColor(255, 0, 0));
  form.SetColor(clSilver);
  EXPECT_EQ(W(form)->palette().color(QPalette::Window), QColor(0xC0, 0xC0, 0xC0));
  form.SetColor(clBtnFace);
  EXPECT_EQ(W(form)->palette().color(QPalette::Window),
            QApplication::palette().color(QPalette::Button));
}

TEST_F(Ui, EscapedExceptionsGoToTheErrorBoxAndTheProgramGoesOn) {
  TForm form("F", "F");
  TBitBtn button(&form, "BitBtn1", 8, 8, 65, 25, "Go");
  int runs = 0;
  button.OnClick = [&] {
    ++runs;
    throw EConvertError("'CA' is not a valid integer value");
  };
  form.Show();
  QTest::mouseClick(W(button), Qt::LeftButton);
  QTest::mouseClick(W(button), Qt::LeftButton);
  EXPECT_EQ(runs, 2);
  ASSERT_EQ(Application->Boxes.size(), 2u);
  EXPECT_EQ(Application->Boxes[0].Text, "'CA' is not a valid integer value");
  EXPECT_EQ(Application->Boxes[0].Caption, Application->Title());
  EXPECT_EQ(Application->Boxes[0].Flags, MB_OK | MB_ICONSTOP);

  int ticks = 0;
  TTimer timer(5, true);
  timer.OnTimer = [&] {
    if (++ticks <= 2) throw Exception("tick failed");
  };
  (void)QTest::qWaitFor([&] { return ticks >= 4; }, 2000);
  EXPECT_GE(ticks, 4);
  EXPECT_TRUE(timer.Enabled());
  EXPECT_EQ(Application->Boxes.size(), 4u);
  form.Hide();
}

TEST_F(Ui, ScriptsAnswerModalFormsAndBoxes) {
  TForm dialog("D", "Dialog");
  TEdit edit(&dialog, "Edit1", 8, 8, 60, 21, "1");
  Application->ModalScript = [&](TForm& shown) {
    EXPECT_EQ(&shown, &dialog);
    EXPECT_TRUE(shown.IsVisible());
    edit.SetText("42");
    return mrYes;
  };
  EXPECT_EQ(dialog.ShowModal(), mrYes);
  EXPECT_EQ(edit.Text(), "42");
  EXPECT_FALSE(dialog.IsVisible());

  Application->BoxScript = [](const TBoxRecord& box) {
    return box.Caption == "Auto Address" ? IDCANCEL : IDOK;
  };
  EXPECT_EQ(Application->MessageBox("Proceed?", "Auto Address", MB_OKCANCEL), IDCANCEL);
  ASSERT_EQ(Application->Boxes.size(), 1u);
  EXPECT_EQ(Application->Boxes[0].Text, "Proceed?");
  EXPECT_EQ(Application->Boxes[0].Result, IDCANCEL);
}

TEST_F(Ui, GridCellsAndSelection) {
  TForm form("F", "F");
  TStringGrid grid(&form, "StringGrid1", 0, 0, 300, 200, 6, 65);
  grid.SetCell(1, 2, "Ready");
  EXPECT_EQ(grid.Cells(1, 2), "Ready");
  EXPECT_EQ(grid.Cells(5, 64), "");
  int clicks = 0;
  grid.OnClick = [&] { ++clicks; };
  grid.Select(3, 7);
  EXPECT_EQ(grid.Col(), 3);
  EXPECT_EQ(grid.Row(), 7);
  EXPECT_EQ(clicks, 1);
}

// Fixed cells select nothing, by code as by the keyboard; a click on one runs only
// OnFixedCellClick.
TEST_F(Ui, GridFixedCellsTakeNoSelection) {
  TForm form("F", "F");
  form.SetClientSize(300, 200);
  TStringGrid grid(&form, "StringGrid1", 0, 0, 300, 200, 6, 65);
  int clicks = 0;
  std::vector<std::pair<int, int>> fixed;
  grid.OnClick = [&] { ++clicks; };
  grid.OnFixedCellClick = [&](int col, int row) { fixed.emplace_back(col, row); };
  grid.Select(1, 1);
  grid.Select(0, 3);
  grid.Select(4, 0);
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(fixed, (std::vector<std::pair<int, int>>{{0, 3}, {4, 0}}));
  EXPECT_EQ(grid.Col(), 1);
  EXPECT_EQ(grid.Row(), 1);

  form.Show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(W(form)));
  auto* table = static_cast<QTableView*>(W(grid));
  for (Qt::Key key : {Qt::Key_Up, Qt::Key_Left, Qt::Key_Home, Qt::Key_PageUp}) {
    QTest::keyClick(table, key);
    EXPECT_EQ(grid.Col(), 1) << key;
    EXPECT_EQ(grid.Row(), 1) << key;
  }

  // A cell half under the fixed column comes out beside it when selected.
  table->horizontalScrollBar()->setValue(grid.ColWidth(1) + 6);
  grid.Select(2, 2);
  EXPECT_EQ(table->visualRect(table->model()->index(2, 2)).left(), grid.ColWidth(0));
  EXPECT_EQ(clicks, 2);
}

// Rewriting a cell with its own text paints nothing, neither the cell nor the fixed
// cells that lie over the grid; a new text paints.
TEST_F(Ui, GridCellWithItsOwnTextRepaintsNothing) {
  TForm form("F", "F");
  form.SetClientSize(300, 200);
  TStringGrid grid(&form, "StringGrid1", 0, 0, 300, 200, 6, 65);
  grid.SetCell(0, 0, "Bed");
  grid.SetCell(2, 3, "Ready");
  form.Show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(W(form)));
  struct PaintCounter : QObject {
    int paints = 0;
    bool eventFilter(QObject*, QEvent* e) override {
      if (e->type() == QEvent::Paint) ++paints;
      return false;
    }
  } counter;
  for (auto* view : W(grid)->findChildren<QAbstractItemView*>())
    view->viewport()->installEventFilter(&counter);
  static_cast<QTableView*>(W(grid))->viewport()->installEventFilter(&counter);
  QApplication::processEvents();
  counter.paints = 0;

  for (int i = 0; i < 3; ++i) {
    grid.SetCell(0, 0, "Bed");
    grid.SetCell(2, 3, "Ready");
    QApplication::processEvents();
  }
  EXPECT_EQ(counter.paints, 0);
  grid.SetCell(0, 0, "Room");
  EXPECT_TRUE(QTest::qWaitFor([&] { return counter.paints > 0; }));
}

// A grid's own colour fills its cells that scroll; the fixed cells keep the button face.
TEST_F(Ui, GridColourLeavesTheFixedCells) {
  TForm form("F", "F");
  form.SetClientSize(300, 200);
  form.SetColor(clAqua);
  TStringGrid grid(&form, "StringGrid1", 0, 0, 300, 200, 6, 65);
  form.Show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(W(form)));
  auto* table = static_cast<QTableView*>(W(grid));
  auto colour_of = [&](int col, int row) {
    const QImage shot = W(form)->grab().toImage();
    const QRect cell = table->visualRect(table->model()->index(row, col));
    return shot.pixelColor(table->viewport()->mapTo(W(form), cell.topLeft() + QPoint(40, 3)));
  };
  const QColor button_face = QApplication::palette().color(QPalette::Button);
  EXPECT_EQ(colour_of(2, 3), QApplication::palette().color(QPalette::Base));  // not the form's
  grid.SetColor(clYellow);
  EXPECT_EQ(colour_of(2, 3), QColor(255, 255, 0));
  EXPECT_EQ(colour_of(0, 3), button_face);
  EXPECT_EQ(colour_of(2, 0), button_face);
}

TEST_F(Ui, AFormsWidthAndHeightAreItsOuterSize) {
  // Before the window system has drawn a frame, the frame of the layouts' system
  // stands in; SetSize keeps the client area the layout was drawn for.
  TForm sized("F", "F");
  sized.SetSize(139, 442);
  EXPECT_EQ(sized.Width(), 139);
  EXPECT_EQ(sized.Height(), 442);
  TForm dialog("D", "D");
  dialog.SetBorderStyle(bsDialog);
  dialog.SetClientSize(282, 91);
  EXPECT_EQ(dialog.Width(), 282 + 8);
  EXPECT_EQ(dialog.Height(), 91 + 27);
  TEdit edit(&dialog, "Edit1", 200, 8, 57, 21);
  EXPECT_EQ(edit.Width(), 57) << "a control has no frame";

  // Shown, the frame is the one drawn around it.
  sized.Show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(W(sized)));
  EXPECT_EQ(sized.ClientWidth(), 139 - 8);
  EXPECT_EQ(sized.Width(), W(sized)->frameGeometry().width());
  EXPECT_EQ(sized.Height(), W(sized)->frameGeometry().height());
  EXPECT_EQ(sized.Left(), W(sized)->frameGeometry().left());
  sized.Hide();
}

TEST_F(Ui, ListBoxInsertsAtTopAndAppends) {
  TForm form("F", "F");
  TListBox log(&form, "ListBox1", 0, 0, 100, 100);
  log.Insert(0, "first");
  log.Insert(0, "second");
  log.Add("last");
  EXPECT_EQ(log.Lines(), (std::vector<std::string>{"second", "first", "last"}));
  log.Clear();
  EXPECT_EQ(log.Count(), 0);
}

}  // namespace

// The program's end is not refused by a window without a close box (the restart
// window during a download's restart wait); the windows are not asked to close.
TEST_F(Ui, TerminateEndsTheRunWhileAWindowWithoutACloseBoxIsUp) {
  TForm restart("R", "R");
  restart.SetBorderIcons(0);
  restart.Show();
  bool stuck = false;
  QTimer::singleShot(0, [] { Application->Terminate(); });
  QTimer::singleShot(5000, [&] {
    stuck = true;
    QCoreApplication::exit(0);
  });
  Application->Run();
  EXPECT_FALSE(stuck) << "the run went on after Terminate";
  EXPECT_TRUE(restart.Visible());
  restart.Hide();
  int argc = 0;
  Application->Initialize(argc, nullptr);  // this program's later tests run again
}
