#include "platform/ui/string_grid.h"

#include <QAccessible>
#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPalette>
#include <QScrollBar>
#include <QTableView>
#include <QTableWidget>
#include <QTimer>
#include <QWheelEvent>
#include <algorithm>
#include <vector>

#include "platform/ui/application.h"
#include "platform/ui/grid_access.h"
#include "platform/ui/qt_support.h"

namespace {

// One strip of a grid's fixed cells, laid over the grid's own: the fixed rows
// (following the grid sideways), the fixed columns (following it up and down) or
// the corner where both meet. It shows the grid's own cells, so the texts have
// one home; clicks on it are fixed-cell clicks.
class FixedCellsView : public QTableView {
 public:
  FixedCellsView(QTableView* grid, bool rows, bool cols)
      : QTableView(grid), grid_(grid), rows_(rows), cols_(cols) {
    setModel(grid->model());
    horizontalHeader()->hide();
    verticalHeader()->hide();
    verticalHeader()->setMinimumSectionSize(4);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollMode(grid->horizontalScrollMode());
    setVerticalScrollMode(grid->verticalScrollMode());
    setSelectionMode(NoSelection);
    setEditTriggers(NoEditTriggers);
    setFocusPolicy(Qt::NoFocus);
    setAutoScroll(false);
  }
  bool OnlyFixedRows() const { return rows_; }
  bool OnlyFixedCols() const { return cols_; }
  // The fixed rows follow the grid's columns, the fixed columns its rows.
  void Follow() {
    if (!cols_) horizontalScrollBar()->setValue(grid_->horizontalScrollBar()->value());
    if (!rows_) verticalScrollBar()->setValue(grid_->verticalScrollBar()->value());
  }

 protected:
  void updateGeometries() override {
    QTableView::updateGeometries();
    Follow();
  }
  void wheelEvent(QWheelEvent* e) override { QApplication::sendEvent(grid_->viewport(), e); }

 private:
  QTableView* grid_;
  bool rows_, cols_;  // shows only the fixed rows, only the fixed columns
};

}  // namespace

// The strips that show the fixed cells lie over the grid's viewport. Where fixed
// cells lead, the grid scrolls by pixels under them (by whole cells it would hide
// the cell under the strip); elsewhere by whole cells.
class GridTable : public QTableWidget, public GridAccess {
 public:
  GridTable(QWidget* parent, int fixed_cols, int fixed_rows)
      : QTableWidget(parent), fixed_cols_(fixed_cols), fixed_rows_(fixed_rows) {
    setHorizontalScrollMode(fixed_cols_ > 0 ? ScrollPerPixel : ScrollPerItem);
    setVerticalScrollMode(fixed_rows_ > 0 ? ScrollPerPixel : ScrollPerItem);
    if (fixed_rows_ > 0) strips_.push_back(new FixedCellsView(this, true, false));
    if (fixed_cols_ > 0) strips_.push_back(new FixedCellsView(this, false, true));
    if (fixed_rows_ > 0 && fixed_cols_ > 0) strips_.push_back(new FixedCellsView(this, true, true));
    for (FixedCellsView* strip : strips_) {
      QObject::connect(strip, &QAbstractItemView::clicked, [this](const QModelIndex& index) {
        if (fixed_clicked) fixed_clicked(index.column(), index.row());
      });
    }
    QObject::connect(horizontalHeader(), &QHeaderView::sectionResized, [this](int col, int, int w) {
      for (FixedCellsView* strip : strips_) strip->setColumnWidth(col, w);
      PlaceStrips();
    });
    QObject::connect(verticalHeader(), &QHeaderView::sectionResized, [this](int row, int, int h) {
      for (FixedCellsView* strip : strips_) strip->setRowHeight(row, h);
      PlaceStrips();
    });
    auto follow = [this] {
      for (FixedCellsView* strip : strips_) strip->Follow();
    };
    QObject::connect(horizontalScrollBar(), &QScrollBar::valueChanged, follow);
    QObject::connect(verticalScrollBar(), &QScrollBar::valueChanged, follow);
  }

  std::function<void(int col, int row)> fixed_clicked;
  // As the operator's click on a cell (Enter, Space, an assistive tool's press).
  std::function<void(int col, int row)> cell_pressed;

  int FixedCols() const override { return fixed_cols_; }
  int FixedRows() const override { return fixed_rows_; }
  QTableWidget* Table() override { return this; }
  // Runs after the tool's call has returned: the click may open a modal window. As
  // for a mouse, a grid that is hidden, disabled or behind a modal window takes none.
  void Press(int col, int row) override {
    QTimer::singleShot(0, this, [this, col, row] {
      if (col < 0 || row < 0 || col >= columnCount() || row >= rowCount()) return;
      QWidget* modal = QApplication::activeModalWidget();
      if (!isVisible() || !isEnabled() || (modal && modal != window())) return;
      if (row < fixed_rows_ || col < fixed_cols_) {
        if (fixed_clicked) fixed_clicked(col, row);
      } else if (cell_pressed) {
        cell_pressed(col, row);
      }
    });
  }

  // After rows or columns were added: the strips take their sizes and show only
  // their own cells.
  void SyncStrips() {
    for (FixedCellsView* strip : strips_) {
      for (int c = 0; c < columnCount(); ++c) {
        strip->setColumnWidth(c, columnWidth(c));
        strip->setColumnHidden(c, strip->OnlyFixedCols() && c >= fixed_cols_);
      }
      for (int r = 0; r < rowCount(); ++r) {
        strip->setRowHeight(r, rowHeight(r));
        strip->setRowHidden(r, strip->OnlyFixedRows() && r >= fixed_rows_);
      }
    }
    PlaceStrips();
  }

 protected:
  void updateGeometries() override {
    QTableWidget::updateGeometries();
    PlaceStrips();
  }

  // The table view's own focus and selection events number the cells for header
  // slots the grid does not have: the grid sends its own, past the view's.
  void currentChanged(const QModelIndex& current, const QModelIndex& previous) override {
    AnnounceCurrentCell(this, current);
    QAbstractItemView::currentChanged(current, previous);
  }
  void selectionChanged(const QItemSelection& selected, const QItemSelection& deselected) override {
    AnnounceSelection(this, selected, deselected);
    QAbstractItemView::selectionChanged(selected, deselected);
  }

  // A cell brought into view comes out from under the fixed cells; the fixed rows
  // and columns themselves never scroll.
  void scrollTo(const QModelIndex& index, ScrollHint hint) override {
    if (!index.isValid()) return;
    QScrollBar* h = horizontalScrollBar();
    QScrollBar* v = verticalScrollBar();
    const int h_before = h->value(), v_before = v->value();
    QTableWidget::scrollTo(index, hint);
    const QRect cell = visualRect(index);
    if (index.column() < fixed_cols_) {
      h->setValue(h_before);
    } else if (cell.left() < FixedWidth()) {
      h->setValue(h->value() - (FixedWidth() - cell.left()));
    }
    if (index.row() < fixed_rows_) {
      v->setValue(v_before);
    } else if (cell.top() < FixedHeight()) {
      v->setValue(v->value() - (FixedHeight() - cell.top()));
    }
  }

  // Enter and Space on the current cell do what a click on it does. Enter then goes
  // on to the window as from any control that is no button (its default button).
  void keyPressEvent(QKeyEvent* e) override {
    const bool enter = e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter;
    const bool space = e->key() == Qt::Key_Space;
    const QModelIndex at = currentIndex();
    if ((enter || space) && (e->modifiers() & ~Qt::KeypadModifier) == 0 && at.isValid() &&
        at.row() >= fixed_rows_ && at.column() >= fixed_cols_ && cell_pressed) {
      cell_pressed(at.column(), at.row());
      if (enter) {
        e->ignore();
      } else {
        e->accept();
      }
      return;
    }
    QTableWidget::keyPressEvent(e);
  }

  // The keyboard moves among the cells that scroll.
  QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override {
    const QModelIndex next = QTableWidget::moveCursor(action, modifiers);
    if (!next.isValid()) return next;
    const int row = std::max(next.row(), fixed_rows_), col = std::max(next.column(), fixed_cols_);
    if (row >= rowCount() || col >= columnCount()) return currentIndex();
    return model()->index(row, col);
  }

 private:
  int FixedWidth() const {
    int w = 0;
    for (int c = 0; c < fixed_cols_ && c < columnCount(); ++c) w += columnWidth(c);
    return w;
  }
  int FixedHeight() const {
    int h = 0;
    for (int r = 0; r < fixed_rows_ && r < rowCount(); ++r) h += rowHeight(r);
    return h;
  }
  void PlaceStrips() {
    const QRect area = viewport()->geometry();
    const int w = std::min(FixedWidth(), area.width());
    const int h = std::min(FixedHeight(), area.height());
    for (FixedCellsView* strip : strips_) {
      strip->setGeometry(area.x(), area.y(), strip->OnlyFixedCols() ? w : area.width(),
                         strip->OnlyFixedRows() ? h : area.height());
      strip->raise();
      strip->Follow();
    }
  }

  int fixed_cols_, fixed_rows_;
  std::vector<FixedCellsView*> strips_;  // the fixed rows, columns, corner: the last on top
};

namespace {
// Assistive tools see a grid's cells through the grid's own table.
QAccessibleInterface* GridAccessible(const QString&, QObject* object) {
  auto* grid = dynamic_cast<GridTable*>(object);
  return grid ? NewGridAccessible(grid) : nullptr;
}
}  // namespace

TStringGrid::TStringGrid(TControl* parent, const std::string& name, int left, int top, int width,
                         int height, int col_count, int row_count, int fixed_cols, int fixed_rows,
                         TTabOrder tab_order)
    : ControlOf(parent, name, new GridTable(ParentWidget(parent), fixed_cols, fixed_rows),
                tab_order),
      cols_(col_count),
      rows_(row_count),
      fixed_cols_(fixed_cols),
      fixed_rows_(fixed_rows) {
  static const bool factory_installed = [] {
    QAccessible::installFactory(GridAccessible);
    return true;
  }();
  (void)factory_installed;
  auto* t = widget_;
  ClaimGridAccessible(t);
  t->horizontalHeader()->hide();
  t->verticalHeader()->hide();
  t->setEditTriggers(QAbstractItemView::NoEditTriggers);
  // Tab leaves the grid for the next control; the arrows move among its cells.
  t->setTabKeyNavigation(false);
  t->setSelectionMode(QAbstractItemView::SingleSelection);
  t->setSelectionBehavior(QAbstractItemView::SelectItems);
  t->verticalHeader()->setMinimumSectionSize(4);
  // Fixed cells take no selection: a click on them selects nothing and runs only
  // OnFixedCellClick. The strips over them take those clicks.
  QObject::connect(t, &QTableWidget::cellClicked, [this](int row, int col) {
    if (row < fixed_rows_ || col < fixed_cols_) return;
    Application->Guard(OnClick);
  });
  t->cell_pressed = [this](int col, int row) {
    Application->Guard([this, col, row] { Select(col, row); });
  };
  t->fixed_clicked = [this](int col, int row) {
    Application->Guard([this, col, row] {
      if (OnFixedCellClick) OnFixedCellClick(col, row);
    });
  };
  Rebuild();
  Place(left, top, width, height);
}

void TStringGrid::Rebuild() {
  auto* t = widget_;
  const int old_rows = t->rowCount(), old_cols = t->columnCount();
  t->setColumnCount(cols_);
  t->setRowCount(rows_);
  const QColor fixed = QApplication::palette().color(QPalette::Button);
  for (int r = 0; r < rows_; ++r) {
    for (int c = 0; c < cols_; ++c) {
      if (r < old_rows && c < old_cols && t->item(r, c)) continue;
      auto* item = new QTableWidgetItem;
      if (r < fixed_rows_ || c < fixed_cols_) {
        item->setBackground(fixed);
        item->setFlags(Qt::ItemIsEnabled);
      } else {
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
      }
      t->setItem(r, c, item);
    }
  }
  for (int c = old_cols; c < cols_; ++c) t->setColumnWidth(c, default_col_width_);
  for (int r = old_rows; r < rows_; ++r) t->setRowHeight(r, default_row_height_);
  widget_->SyncStrips();
}

void TStringGrid::SetRowCount(int count) {
  rows_ = std::max(count, 1);
  Rebuild();
}
std::string TStringGrid::Cells(int col, int row) const {
  auto* item = widget_->item(row, col);
  return item ? StdStr(item->text()) : std::string();
}
void TStringGrid::SetCell(int col, int row, const std::string& text) {
  auto* item = widget_->item(row, col);
  if (!item) return;
  const QString q = QStr(text);
  if (item->text() != q) item->setText(q);
}
void TStringGrid::SetDefaultColWidth(int width) {
  default_col_width_ = width;
  for (int c = 0; c < cols_; ++c) widget_->setColumnWidth(c, width);
}
void TStringGrid::SetColWidth(int col, int width) { widget_->setColumnWidth(col, width); }
int TStringGrid::ColWidth(int col) const { return widget_->columnWidth(col); }
void TStringGrid::SetDefaultRowHeight(int height) {
  default_row_height_ = height;
  for (int r = 0; r < rows_; ++r) widget_->setRowHeight(r, height);
}
void TStringGrid::SetScrollBars(TScrollStyle style) {
  auto* t = widget_;
  const bool h = style == ssHorizontal || style == ssBoth;
  const bool v = style == ssVertical || style == ssBoth;
  t->setHorizontalScrollBarPolicy(h ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
  t->setVerticalScrollBarPolicy(v ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
}
int TStringGrid::Col() const { return widget_->currentColumn(); }
int TStringGrid::Row() const { return widget_->currentRow(); }
void TStringGrid::Select(int col, int row) {
  if (row < fixed_rows_ || col < fixed_cols_) {
    if (OnFixedCellClick) OnFixedCellClick(col, row);
    return;
  }
  widget_->setCurrentCell(row, col);
  if (OnClick) OnClick();
}
