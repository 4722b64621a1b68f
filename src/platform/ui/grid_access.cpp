/*
 * Shows a table widget to assistive tools as one table object with a child object for each cell.
 * The table makes a cell when it is first asked for and remembers it by its place; a cell holds
 * only the view and its place, and looks its table up through Qt each time. Two row numberings
 * meet here: cells and child indexes count the fixed rows, while the table interface starts below
 * them. Columns are counted from the first fixed one in both. The announcing functions use the
 * child numbering, so a tool can go from an event to the same cell.
 */
#include "platform/ui/grid_access.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QHash>
#include <QItemSelectionModel>
#include <QPointer>
#include <QTableWidget>
#include <algorithm>

namespace {

class GridAccessible;

GridAccessible* TableOf(QTableWidget* view);

// One cell of the grid. A cell of a fixed row is a column header (outside the table's
// rows, as the view's own headers are); a cell of a fixed column is its row's header.
class GridCell : public QAccessibleInterface,
                 public QAccessibleTableCellInterface,
                 public QAccessibleActionInterface {
 public:
  GridCell(QTableWidget* view, int row, int col) : view_(view), row_(row), col_(col) {}

  int Row() const { return row_; }
  int Col() const { return col_; }
  QTableWidget* View() const { return view_; }

  // The view pointer turns null when the widget is destroyed, and the grid may have shrunk since
  // the cell was made. Negative places need no test, as the table's Cell makes none.
  bool isValid() const override {
    return view_ && row_ < view_->rowCount() && col_ < view_->columnCount();
  }
  QObject* object() const override { return nullptr; }
  QWindow* window() const override;
  QAccessibleInterface* childAt(int, int) const override { return nullptr; }
  QAccessibleInterface* parent() const override;
  QAccessibleInterface* child(int) const override { return nullptr; }
  int childCount() const override { return 0; }
  int indexOfChild(const QAccessibleInterface*) const override { return -1; }
  QString text(QAccessible::Text t) const override {
    // Only a name is offered. A place without an item has an empty one.
    if (t != QAccessible::Name || !isValid()) return {};
    const QTableWidgetItem* item = view_->item(row_, col_);
    return item ? item->text().trimmed() : QString();  // blanks that align a column say nothing
  }
  void setText(QAccessible::Text, const QString&) override {}
  QRect rect() const override;
  QAccessible::Role role() const override;
  QAccessible::State state() const override;
  void* interface_cast(QAccessible::InterfaceType type) override {
    // The result is an untyped pointer, so the cast to the exact base matters: with several bases,
    // each lies at its own address within the cell.
    if (type == QAccessible::ActionInterface) return static_cast<QAccessibleActionInterface*>(this);
    // A column header stands outside the table's rows: it is no cell of the table.
    if (type == QAccessible::TableCellInterface && role() != QAccessible::ColumnHeader) {
      return static_cast<QAccessibleTableCellInterface*>(this);
    }
    return nullptr;
  }

  bool isSelected() const override {
    return isValid() && view_->selectionModel() &&
           view_->selectionModel()->isSelected(view_->model()->index(row_, col_));
  }
  QList<QAccessibleInterface*> columnHeaderCells() const override;
  QList<QAccessibleInterface*> rowHeaderCells() const override;
  int columnIndex() const override { return col_; }
  int rowIndex() const override;
  int columnExtent() const override { return 1; }
  int rowExtent() const override { return 1; }
  QAccessibleInterface* table() const override;

  QStringList actionNames() const override;
  void doAction(const QString& action) override;
  QStringList keyBindingsForAction(const QString&) const override { return {}; }

 private:
  bool Fixed() const;

  // Clears itself when the widget is destroyed, so a cell that a tool still asks about can tell
  // that its view is gone.
  QPointer<QTableWidget> view_;
  int row_, col_;
};

// The table object of the grid. It copies the fixed counts when it is made, and keeps ids of its
// cells, not the cells themselves: those belong to Qt's accessibility registry once registered.
class GridAccessible : public QAccessibleWidget, public QAccessibleTableInterface {
 public:
  explicit GridAccessible(GridAccess* grid)
      : QAccessibleWidget(grid->Table(), QAccessible::Table),
        grid_(grid),
        fixed_cols_(grid->FixedCols()),
        fixed_rows_(grid->FixedRows()) {}
  // The registry would keep the cells after their table is gone, so they are removed with it.
  ~GridAccessible() override { DropCells(); }

  int FixedCols() const { return fixed_cols_; }
  int FixedRows() const { return fixed_rows_; }
  void Press(int col, int row) const { grid_->Press(col, row); }
  QTableWidget* View() const { return static_cast<QTableWidget*>(widget()); }

  // The cell at a row and column of the grid (fixed ones counted), made once.
  QAccessibleInterface* Cell(int row, int col) const {
    // Callers lean on this test: a point beyond the last row or column, for example, arrives from
    // childAt as -1 and gives null.
    if (row < 0 || col < 0 || row >= View()->rowCount() || col >= View()->columnCount()) {
      return nullptr;
    }
    const QPair<int, int> key(row, col);
    // The registry turns the remembered id back into the cell, so repeated questions about a place
    // get the same object.
    if (const auto it = cells_.constFind(key); it != cells_.constEnd()) {
      return QAccessible::accessibleInterface(it.value());
    }
    auto* cell = new GridCell(View(), row, col);
    cells_.insert(key, QAccessible::registerAccessibleInterface(cell));
    return cell;
  }

  void* interface_cast(QAccessible::InterfaceType type) override {
    if (type == QAccessible::TableInterface) return static_cast<QAccessibleTableInterface*>(this);
    return QAccessibleWidget::interface_cast(type);
  }

  int childCount() const override { return View()->rowCount() * View()->columnCount(); }
  QAccessibleInterface* child(int index) const override {
    const int cols = View()->columnCount();
    if (index < 0 || cols == 0 || index >= childCount()) return nullptr;
    // With 4 columns, child 6 is row 1, column 2; indexOfChild goes back by 1 * 4 + 2.
    return Cell(index / cols, index % cols);
  }
  int indexOfChild(const QAccessibleInterface* child) const override {
    auto* cell = dynamic_cast<const GridCell*>(child);
    // A cell of another view, or one whose place no longer exists, is no child of this table.
    if (!cell || cell->View() != View() || !cell->isValid()) return -1;
    return cell->Row() * View()->columnCount() + cell->Col();
  }
  QAccessibleInterface* childAt(int x, int y) const override {
    QTableWidget* v = View();
    const QPoint p = v->viewport()->mapFromGlobal(QPoint(x, y));
    if (!v->viewport()->rect().contains(p)) return nullptr;
    // Fixed rows and columns are tried first, because rowAt and columnAt allow for scrolling and
    // would name the cell scrolled to that position.
    const int row = FixedAt(p.y(), fixed_rows_, [v](int i) { return v->rowHeight(i); });
    const int col = FixedAt(p.x(), fixed_cols_, [v](int i) { return v->columnWidth(i); });
    return Cell(row >= 0 ? row : v->rowAt(p.y()), col >= 0 ? col : v->columnAt(p.x()));
  }
  QAccessibleInterface* focusChild() const override {
    QTableWidget* v = View();
    const QModelIndex current = v->currentIndex();
    // The view has a current cell even while the focus is elsewhere, so both are tested.
    if (!v->hasFocus() || !current.isValid()) return nullptr;
    return Cell(current.row(), current.column());
  }

  QAccessibleInterface* caption() const override { return nullptr; }
  QAccessibleInterface* summary() const override { return nullptr; }
  QAccessibleInterface* cellAt(int row, int column) const override {
    // Table rows start below the fixed ones: with one fixed row, table row 2 is grid row 3. The
    // column is passed on unchanged.
    return Cell(row + fixed_rows_, column);
  }
  int selectedCellCount() const override { return static_cast<int>(selectedCells().size()); }
  QList<QAccessibleInterface*> selectedCells() const override {
    QList<QAccessibleInterface*> cells;
    if (!View()->selectionModel()) return cells;
    for (const QModelIndex& i : View()->selectionModel()->selectedIndexes()) {
      if (QAccessibleInterface* cell = Cell(i.row(), i.column())) cells.push_back(cell);
    }
    return cells;
  }
  // The texts of the header cells, as a line of the grid shows them.
  QString columnDescription(int column) const override {
    QStringList texts;
    // Fixed rows reading "Time" and "" give "Time": the trim removes the blank left by the empty
    // text.
    for (int r = 0; r < fixed_rows_; ++r) texts << CellText(r, column);
    return texts.join(' ').trimmed();
  }
  QString rowDescription(int row) const override {
    QStringList texts;
    // The row comes in table numbering and is moved past the fixed rows to find the item.
    for (int c = 0; c < fixed_cols_; ++c) texts << CellText(row + fixed_rows_, c);
    return texts.join(' ').trimmed();
  }
  int columnCount() const override { return View()->columnCount(); }
  // A grid with fewer rows than its fixed count has no table rows, not a negative number.
  int rowCount() const override { return std::max(0, View()->rowCount() - fixed_rows_); }
  // Cells are chosen one at a time: never a whole row or column.
  int selectedColumnCount() const override { return 0; }
  int selectedRowCount() const override { return 0; }
  QList<int> selectedColumns() const override { return {}; }
  QList<int> selectedRows() const override { return {}; }
  bool isColumnSelected(int) const override { return false; }
  bool isRowSelected(int) const override { return false; }
  bool selectRow(int) override { return false; }
  bool selectColumn(int) override { return false; }
  bool unselectRow(int) override { return false; }
  bool unselectColumn(int) override { return false; }

  // Cells are kept by their place: rows or columns added or removed make them anew.
  void modelChange(QAccessibleTableModelChangeEvent* event) override {
    // Changed data moves no cell, and cells read their text from the view when asked, so they can
    // stay.
    if (event->modelChangeType() != QAccessibleTableModelChangeEvent::DataChanged) DropCells();
  }

 private:
  QString CellText(int row, int col) const {
    const QTableWidgetItem* item = View()->item(row, col);
    return item ? item->text().trimmed() : QString();
  }
  // The fixed row (or column) at a viewport position, -1 past them: they never scroll.
  template <typename Size>
  static int FixedAt(int pos, int fixed, Size size) {
    // Adds up sizes until the position falls short of an edge. With sizes 20 and 30, position 25
    // gives 1 and position 50 gives -1. A negative position would give 0, but childAt has already
    // turned away points outside the viewport.
    for (int i = 0, edge = 0; i < fixed; ++i) {
      edge += size(i);
      if (pos < edge) return i;
    }
    return -1;
  }
  void DropCells() {
    // The ids are copied and the map emptied first, so that no lookup finds a cell that is being
    // deleted.
    const auto ids = cells_.values();
    cells_.clear();
    for (QAccessible::Id id : ids) QAccessible::deleteAccessibleInterface(id);
  }

  // Not owned.
  GridAccess* grid_;
  int fixed_cols_, fixed_rows_;
  // Mutable because the const lookups make cells on demand.
  mutable QHash<QPair<int, int>, QAccessible::Id> cells_;
};

// Null when the view is gone or when Qt holds an interface of another type for it, so the cell
// methods test the result before using it. The query may itself bring the table object into being.
GridAccessible* TableOf(QTableWidget* view) {
  return view ? dynamic_cast<GridAccessible*>(QAccessible::queryAccessibleInterface(view))
              : nullptr;
}

// True in a fixed row or a fixed column. Without a table, the cell counts as an ordinary one.
bool GridCell::Fixed() const {
  const GridAccessible* t = TableOf(view_);
  return t && (row_ < t->FixedRows() || col_ < t->FixedCols());
}

QWindow* GridCell::window() const {
  const GridAccessible* t = TableOf(view_);
  return t ? t->window() : nullptr;
}

QAccessibleInterface* GridCell::parent() const { return TableOf(view_); }
QAccessibleInterface* GridCell::table() const { return TableOf(view_); }

QAccessible::Role GridCell::role() const {
  const GridAccessible* t = TableOf(view_);
  // Rows are tested first, so a corner cell, in both a fixed row and a fixed column, is a column
  // header.
  if (t && row_ < t->FixedRows()) return QAccessible::ColumnHeader;
  if (t && col_ < t->FixedCols()) return QAccessible::RowHeader;
  return QAccessible::Cell;
}

int GridCell::rowIndex() const {
  const GridAccessible* t = TableOf(view_);
  // The reverse of the shift in cellAt. A column header would come out negative, but
  // interface_cast does not hand out the table cell interface for one.
  return t ? row_ - t->FixedRows() : row_;
}

// Where the cell shows: the fixed ones stay in place while the others scroll.
QRect GridCell::rect() const {
  const GridAccessible* t = TableOf(view_);
  if (!isValid() || !t) return {};
  // This rectangle moves with scrolling. For a fixed cell the scrolled coordinate is replaced by
  // the sum of the sizes before it: with rows 20 and 30 high, row 2 starts at 50. A corner cell
  // has both coordinates replaced.
  QRect r = view_->visualRect(view_->model()->index(row_, col_));
  if (row_ < t->FixedRows()) {
    int top = 0;
    for (int i = 0; i < row_; ++i) top += view_->rowHeight(i);
    r.moveTop(top);
  }
  if (col_ < t->FixedCols()) {
    int left = 0;
    for (int i = 0; i < col_; ++i) left += view_->columnWidth(i);
    r.moveLeft(left);
  }
  return QRect(view_->viewport()->mapToGlobal(r.topLeft()), r.size());
}

QAccessible::State GridCell::state() const {
  QAccessible::State s;
  if (!isValid()) {
    s.invalid = true;
    return s;
  }
  // Taken in screen coordinates, as rect() gives them, so that the two can be compared.
  const QRect shown(view_->viewport()->mapToGlobal(QPoint(0, 0)), view_->viewport()->size());
  if (!shown.intersects(rect())) s.invisible = s.offscreen = true;
  // Fixed cells are headers: they are reported as neither selectable nor focusable.
  if (!Fixed()) {
    s.selectable = s.focusable = true;
    s.selected = isSelected();
    const QModelIndex current = view_->currentIndex();
    s.focused = view_->hasFocus() && current.row() == row_ && current.column() == col_;
  }
  return s;
}

QList<QAccessibleInterface*> GridCell::columnHeaderCells() const {
  QList<QAccessibleInterface*> headers;
  const GridAccessible* t = TableOf(view_);
  if (!t) return headers;
  for (int r = 0; r < t->FixedRows() && r < row_; ++r) {
    if (QAccessibleInterface* h = t->Cell(r, col_)) headers.push_back(h);
  }
  return headers;
}

QList<QAccessibleInterface*> GridCell::rowHeaderCells() const {
  QList<QAccessibleInterface*> headers;
  const GridAccessible* t = TableOf(view_);
  // Column headers have no row header of their own.
  if (!t || row_ < t->FixedRows()) return headers;
  // The second test keeps a header from listing itself: with two fixed columns, the cell in column
  // 1 lists column 0, and one in column 5 lists both.
  for (int c = 0; c < t->FixedCols() && c < col_; ++c) {
    if (QAccessibleInterface* h = t->Cell(row_, c)) headers.push_back(h);
  }
  return headers;
}

QStringList GridCell::actionNames() const {
  if (!isValid()) return {};
  // A fixed cell can be pressed but not focused; doAction keeps to the same rule.
  if (Fixed()) return {pressAction()};
  return {pressAction(), setFocusAction()};
}

// Press does what a click on the cell does (once the call has returned: the click may
// open a modal dialog).
void GridCell::doAction(const QString& action) {
  if (!isValid()) return;
  if (action == pressAction()) {
    // Press takes the column first, the other way round from the cell's constructor.
    if (const GridAccessible* t = TableOf(view_)) t->Press(col_, row_);
  } else if (action == setFocusAction() && !Fixed()) {
    // The cell is made current before the focus moves, so the view does not receive the focus with
    // the old cell still current.
    view_->setCurrentCell(row_, col_);
    view_->setFocus(Qt::OtherFocusReason);
  }
}

}  // namespace

QAccessibleInterface* NewGridAccessible(GridAccess* grid) { return new GridAccessible(grid); }

void ClaimGridAccessible(GridAccess* grid) {
  if (!QAccessible::isActive()) return;  // nothing is made before a tool asks
  // The query makes an interface if there is none yet. One of the right type is left alone.
  QAccessibleInterface* made = QAccessible::queryAccessibleInterface(grid->Table());
  if (made && !dynamic_cast<GridAccessible*>(made)) {
    // Removing it by id clears the registry's entry too; otherwise the next query would find the
    // old interface again.
    QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(made));
  }
}

namespace {

// Sends one event about a cell, numbered as GridAccessible::child expects: in a grid of 4 columns,
// row 3, column 1 is child 13. An invalid index, such as that of no current cell, sends nothing.
void Announce(QTableWidget* grid, QAccessible::Event type, const QModelIndex& index) {
  if (!index.isValid()) return;
  QAccessibleEvent event(grid, type);
  event.setChild(index.row() * grid->columnCount() + index.column());
  QAccessible::updateAccessibility(&event);
}

}  // namespace

void AnnounceCurrentCell(QTableWidget* grid, const QModelIndex& current) {
  if (QAccessible::isActive()) Announce(grid, QAccessible::Focus, current);
}

void AnnounceSelection(QTableWidget* grid, const QItemSelection& selected,
                       const QItemSelection& deselected) {
  if (!QAccessible::isActive()) return;
  // Cells are selected one at a time, so the first index stands for the change. An empty list
  // gives an invalid index from value(0), which Announce passes over.
  Announce(grid, QAccessible::SelectionAdd, selected.indexes().value(0));
  Announce(grid, QAccessible::SelectionRemove, deselected.indexes().value(0));
}
