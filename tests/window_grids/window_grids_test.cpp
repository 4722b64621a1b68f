// The windows' grids under the operator's mouse and keyboard: fixed rows and
// columns that stay in view and take no selection, and grids aligned to an edge
// of a window that is resized.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QScrollBar>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "engine/timer_form.h"
#include "platform/text/format.h"
#include "platform/ui/application.h"
#include "support/app_env.h"
#include "support/engine_data.h"
#include "windows/change_manager_param.h"
#include "windows/manager_form.h"
#include "windows/manager_params_form.h"
#include "windows/parameter_form.h"
#include "windows/status_form.h"
#include "windows/velto_direct.h"

namespace {

QWidget* W(TControl& c) { return c.Native(); }
QTableView* Table(TStringGrid& g) { return static_cast<QTableView*>(g.Native()); }

// The centre of a cell's rectangle on the screen, as the grid lays it out now.
QPoint CellCentre(TStringGrid& g, int col, int row) {
  QTableView* t = Table(g);
  return t->viewport()->mapToGlobal(t->visualRect(t->model()->index(row, col)).center());
}

// The widget the operator's pointer is over at a point of the screen, in the
// grid's window.
QWidget* WidgetAt(TStringGrid& g, QPoint global) {
  QWidget* window = Table(g)->window();
  QWidget* w = window->childAt(window->mapFromGlobal(global));
  return w ? w : window;
}

// The text of the cell drawn at a point of the screen ("?" where no cell is).
struct Shown {
  int col = -1, row = -1;
  std::string text = "?";
};
Shown ShownAt(TStringGrid& g, QPoint global) {
  for (QWidget* w = WidgetAt(g, global); w && w->parentWidget(); w = w->parentWidget()) {
    auto* view = qobject_cast<QAbstractItemView*>(w->parentWidget());
    if (!view || view->viewport() != w) continue;
    const QModelIndex index = view->indexAt(w->mapFromGlobal(global));
    if (!index.isValid()) return {};
    return {index.column(), index.row(), index.data().toString().toStdString()};
  }
  return {};
}

void Click(TStringGrid& g, QPoint global) {
  QWidget* w = WidgetAt(g, global);
  QTest::mouseClick(w, Qt::LeftButton, {}, w->mapFromGlobal(global));
}

void ShowAndWait(TForm& form) {
  form.Show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(W(form)));
}

// The texts the engine writes into the fixed cells of each grid.
void FillManagerGrid() {
  TStringGrid& g = ManagerForm->StringGrid1;
  const char* headers[] = {"Bed", "  Time", "  Status", "Type", "Vers", "Max"};
  for (int c = 0; c < 6; ++c) g.SetCell(c, 0, headers[c]);
  for (int r = 1; r <= 64; ++r) {
    g.SetCell(0, r, Format("%d", r));
    g.SetCell(3, r, "  ----");
  }
}
void FillBedGrid() {
  TStringGrid& g = ParameterForm->StringGrid1;
  g.SetCell(0, 0, "Bed");
  for (int p = 1; p <= 100; ++p) g.SetCell(p, 0, Format("Param %d", p));
  for (int b = 1; b <= 128; ++b) g.SetCell(0, b, Format("%d", b));
  for (int b = 1; b <= 128; ++b)
    for (int p = 1; p <= 100; ++p) g.SetCell(p, b, Format("%d", b * 1000 + p));
}
void FillManagerParamList() {
  TStringGrid& g = ManagerParamsForm->StringGrid1;
  g.SetCell(0, 0, "P#");
  g.SetCell(1, 0, "Data");
  for (int i = 0; i < 64; ++i) {
    g.SetCell(0, i + 1, Format("%d", i));
    g.SetCell(1, i + 1, Format("%d", TimerForm->ManagerParams[i]));
  }
}
void FillDirectGrid() {
  TStringGrid& g = VeltoDirect->StringGrid1;
  for (int c = 0; c < 64; ++c) {
    g.SetCell(c, 0, Format("Prm# %d", c));
    g.SetCell(c, 1, Format("%d", 100 + c));
  }
}

struct GridCase {
  const char* name;
  std::function<TForm&()> form;
  std::function<TStringGrid&()> grid;
  std::function<void()> fill;
  bool fixed_col;                                // a fixed column besides the fixed row
  std::vector<std::pair<int, int>> fixed_cells;  // clicked: (col, row)
};
void PrintTo(const GridCase& c, std::ostream* os) { *os << c.name; }

const GridCase kGrids[] = {
    {"ManagerAccessRoomGrid",
     []() -> TForm& { return *ManagerForm; },
     []() -> TStringGrid& { return ManagerForm->StringGrid1; },
     FillManagerGrid,
     true,
     {{0, 0}, {0, 5}, {3, 0}}},
    {"BedParameterGrid",
     []() -> TForm& { return *ParameterForm; },
     []() -> TStringGrid& { return ParameterForm->StringGrid1; },
     FillBedGrid,
     true,
     {{0, 0}, {0, 3}, {4, 0}}},
    {"ManagerParameterList",
     []() -> TForm& { return *ManagerParamsForm; },
     []() -> TStringGrid& { return ManagerParamsForm->StringGrid1; },
     FillManagerParamList,
     true,
     {{0, 0}, {1, 0}}},
    {"DirectAccessParameterGrid",
     []() -> TForm& { return *VeltoDirect; },
     []() -> TStringGrid& { return VeltoDirect->StringGrid1; },
     FillDirectGrid,
     false,
     {{0, 0}, {3, 0}}},
};

class WindowGrid : public ::testing::TestWithParam<GridCase> {
 protected:
  void SetUp() override {
    EnsureWindows();
    ResetEngineData();
    ManagerForm->ListBox1.Clear();
    // Any dialog that opens is recorded and cancelled at once.
    Application->ModalScript = [this](TForm& shown) {
      dialogs.push_back(shown.Name());
      return mrCancel;
    };
    GetParam().fill();
    ShowAndWait(GetParam().form());
  }
  void TearDown() override {
    Application->ModalScript = nullptr;
    GetParam().form().Hide();
  }
  std::vector<std::string> dialogs;
};

// A real click on a fixed cell selects nothing, runs no handler and opens nothing.
TEST_P(WindowGrid, AClickOnAFixedCellSelectsNothing) {
  TStringGrid& g = GetParam().grid();
  Table(g)->setCurrentIndex(Table(g)->model()->index(1, 1));
  int clicks = 0;
  const TNotifyEvent handler = g.OnClick;
  g.OnClick = [&] {
    ++clicks;
    handler();
  };
  for (auto [col, row] : GetParam().fixed_cells) {
    SCOPED_TRACE(Format("cell %d, %d", col, row));
    const QPoint at = CellCentre(g, col, row);
    ASSERT_EQ(ShownAt(g, at).text, g.Cells(col, row));
    Click(g, at);
    EXPECT_EQ(g.Col(), 1);
    EXPECT_EQ(g.Row(), 1);
  }
  g.OnClick = handler;
  EXPECT_EQ(clicks, 0);
  EXPECT_TRUE(dialogs.empty());
  EXPECT_EQ(TimerForm->StopUploadRequest, 0);
  EXPECT_EQ(ManagerForm->ListBox1.Count(), 0);
}

// Ctrl+End takes the grid to its last row and column; the fixed row and column
// still show their texts where they were, beside the cells now in view.
TEST_P(WindowGrid, FixedRowsAndColumnsStayInViewAtTheLastCell) {
  TStringGrid& g = GetParam().grid();
  QTableView* t = Table(g);
  const int last_col = g.ColCount() - 1, last_row = g.RowCount() - 1;
  const QPoint corner = CellCentre(g, 0, 0);
  const QPoint fixed_col_x = CellCentre(g, 0, 1), fixed_row_y = CellCentre(g, 1, 0);
  const Shown corner_before = ShownAt(g, corner);

  t->setFocus();
  QTest::keyClick(t, Qt::Key_End, Qt::ControlModifier);
  EXPECT_EQ(g.Col(), last_col);
  EXPECT_EQ(g.Row(), last_row);
  EXPECT_EQ(t->horizontalScrollBar()->value(), t->horizontalScrollBar()->maximum());
  EXPECT_EQ(t->verticalScrollBar()->value(), t->verticalScrollBar()->maximum());
  const QPoint last = CellCentre(g, last_col, last_row);
  const Shown last_shown = ShownAt(g, last);
  EXPECT_EQ(last_shown.col, last_col);
  EXPECT_EQ(last_shown.row, last_row);

  // The fixed row above the last column, and the fixed column left of the last row.
  const Shown header = ShownAt(g, {last.x(), fixed_row_y.y()});
  EXPECT_EQ(header.row, 0);
  EXPECT_EQ(header.col, last_col);
  EXPECT_EQ(header.text, g.Cells(last_col, 0));
  EXPECT_NE(header.text, "");
  if (GetParam().fixed_col) {
    const Shown number = ShownAt(g, {fixed_col_x.x(), last.y()});
    EXPECT_EQ(number.col, 0);
    EXPECT_EQ(number.row, last_row);
    EXPECT_EQ(number.text, g.Cells(0, last_row));
    const Shown first = ShownAt(g, corner);
    EXPECT_EQ(first.col, 0);
    EXPECT_EQ(first.row, 0);
    EXPECT_EQ(first.text, corner_before.text);
  }
  Screenshot(GetParam().form(), Format("%s_scrolled", GetParam().name));

  // Back home: the first cell that scrolls, not a fixed one.
  QTest::keyClick(t, Qt::Key_Home, Qt::ControlModifier);
  EXPECT_EQ(t->horizontalScrollBar()->value(), 0);
  EXPECT_EQ(t->verticalScrollBar()->value(), 0);
  EXPECT_GE(g.Row(), 1);
}

INSTANTIATE_TEST_SUITE_P(Grids, WindowGrid, ::testing::ValuesIn(kGrids),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- The Manager parameter list's index column

class ManagerParamList : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureWindows();
    Application->ModalScript = nullptr;  // the dialog runs its own loop
    ResetEngineData();
    ManagerForm->ListBox1.Clear();
    for (int i = 0; i < 64; ++i) TimerForm->ManagerParams[i] = static_cast<uint16_t>(100 + i);
    FillManagerParamList();
    ShowAndWait(*ManagerParamsForm);
  }
  void TearDown() override { ManagerParamsForm->Hide(); }
};

// A click on a row's "P#" cell opens that parameter's change dialog as a click on its
// value does; the operator types a value and presses Enter in the dialog's loop.
TEST_F(ManagerParamList, AClickOnTheIndexColumnOpensTheRowsChangeDialog) {
  TStringGrid& g = ManagerParamsForm->StringGrid1;
  std::string prompt, entry;
  bool answered = false;
  QTimer::singleShot(0, [&] {
    answered = ChangeManagerParam->Modal();
    prompt = ChangeManagerParam->Label1.Caption();
    entry = ChangeManagerParam->Edit1.Text();
    QWidget* edit = W(ChangeManagerParam->Edit1);
    if (!QTest::qWaitForWindowActive(W(*ChangeManagerParam))) return;
    QTest::mouseClick(edit, Qt::LeftButton);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(QApplication::focusWidget(), "300");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
  });
  // Never left hanging: a dialog still open later is closed, and the test fails.
  QTimer::singleShot(5000, [] {
    if (ChangeManagerParam->Modal()) ChangeManagerParam->Close();
  });
  Click(g, CellCentre(g, 0, 6));
  EXPECT_TRUE(answered);
  EXPECT_FALSE(ChangeManagerParam->IsVisible());
  EXPECT_EQ(prompt, "Change Manager Parameter# 5 to:");
  EXPECT_EQ(entry, "105");
  EXPECT_EQ(g.Row(), 6);
  EXPECT_EQ(ManagerForm->ListBox1.Lines(), std::vector<std::string>{"Change Parameter 5"});
  const TCommandSlot& s = TimerForm->CommandSlots[ManagerSlot];
  EXPECT_EQ(Format("%d %d %d %d %d %d", s.Code, s.Op1, s.Op2, s.Op3, s.Op4, s.Op5),
            "40 5 1 44 0 0");
}

// ---- Controls aligned to an edge

struct AlignCase {
  const char* name;
  std::function<TForm&()> form;
  std::function<TControl&()> control;
  TAlign align;
  bool sizeable;  // resized by the operator's frame; else by the program
};
void PrintTo(const AlignCase& c, std::ostream* os) { *os << c.name; }

class Aligned : public ::testing::TestWithParam<AlignCase> {
 protected:
  void SetUp() override { EnsureWindows(); }
};

// The control keeps to its edge at the first showing and after each resize, and
// keeps its own other size.
TEST_P(Aligned, FollowsItsWindowWhenResized) {
  const AlignCase& c = GetParam();
  TForm& form = c.form();
  TControl& control = c.control();
  QWidget* window = W(form);
  const int own = c.align == alRight ? control.Width() : control.Height();
  ShowAndWait(form);
  const QSize before = window->size();
  const int menu_bar = window->height() - form.ClientHeight();
  auto resize = [&](QSize size) {
    if (c.sizeable) {
      window->resize(size);
    } else {
      form.SetClientSize(size.width(), size.height() - menu_bar);
    }
  };
  auto keeps_to_its_edge = [&] {
    const int cw = form.ClientWidth(), ch = form.ClientHeight();
    switch (c.align) {
      case alRight:
        return control.Left() == cw - own && control.Top() == 0 && control.Width() == own &&
               control.Height() == ch;
      case alTop:
        return control.Left() == 0 && control.Top() == 0 && control.Width() == cw &&
               control.Height() == own;
      case alBottom:
        return control.Left() == 0 && control.Top() == ch - own && control.Width() == cw &&
               control.Height() == own;
      default:
        return false;
    }
  };
  EXPECT_TRUE(keeps_to_its_edge());
  for (QSize size : {before + QSize(120, 90), before - QSize(40, 30)}) {
    SCOPED_TRACE(Format("%d x %d", size.width(), size.height()));
    resize(size);
    EXPECT_TRUE(QTest::qWaitFor([&] { return window->size() == size && keeps_to_its_edge(); }))
        << control.Left() << "," << control.Top() << " " << control.Width() << "x"
        << control.Height() << " in " << form.ClientWidth() << "x" << form.ClientHeight();
  }
  resize(before);
  EXPECT_TRUE(QTest::qWaitFor([&] { return window->size() == before && keeps_to_its_edge(); }));
  form.Hide();
}

INSTANTIATE_TEST_SUITE_P(
    Windows, Aligned,
    ::testing::Values(
        AlignCase{"ManagerAccessRoomGrid", []() -> TForm& { return *ManagerForm; },
                  []() -> TControl& { return ManagerForm->StringGrid1; }, alRight, false},
        AlignCase{"BedParameterGrid", []() -> TForm& { return *ParameterForm; },
                  []() -> TControl& { return ParameterForm->StringGrid1; }, alTop, true},
        AlignCase{"ManagerParameterList", []() -> TForm& { return *ManagerParamsForm; },
                  []() -> TControl& { return ManagerParamsForm->StringGrid1; }, alRight, true},
        AlignCase{"CommsStatusPanel", []() -> TForm& { return *StatusForm; },
                  []() -> TControl& { return StatusForm->Panel1; }, alBottom, false}),
    [](const auto& info) { return std::string(info.param.name); });

// The direct access window's grid scrolls sideways only.
TEST(DirectAccessGrid, HasAHorizontalScrollBarOnly) {
  EnsureWindows();
  QTableView* t = Table(VeltoDirect->StringGrid1);
  EXPECT_EQ(t->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
  ShowAndWait(*VeltoDirect);
  EXPECT_TRUE(t->horizontalScrollBar()->isVisible());
  EXPECT_FALSE(t->verticalScrollBar()->isVisible());
  VeltoDirect->Hide();
}

}  // namespace
