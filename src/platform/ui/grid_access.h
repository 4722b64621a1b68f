#pragma once
// Platform-internal: what assistive tools see of a string grid (for the ui .cpp
// files only).
class QAccessibleInterface;
class QItemSelection;
class QModelIndex;
class QTableWidget;

// The grid as its accessible table reaches it.
class GridAccess {
 public:
  virtual int FixedCols() const = 0;
  virtual int FixedRows() const = 0;
  virtual QTableWidget* Table() = 0;
  // As the operator's click on the cell (a fixed cell's click on a fixed one).
  virtual void Press(int col, int row) = 0;

 protected:
  ~GridAccess() = default;
};

// The accessible table of a grid, made by the accessibility factory that
// string_grid.cpp installs. Its fixed rows are the column headers and its fixed
// columns the row headers, each read with its own text; the table's rows are the rows
// below the fixed ones. Children are all the cells, fixed ones included, row by row
// (row * columns + column); each cell's press action clicks it.
QAccessibleInterface* NewGridAccessible(GridAccess* grid);
// A tool listening while the grid was built had Qt make the interface of a plain table
// view (the grid was not yet itself): it is dropped, so that the grid's own is made
// when next asked for.
void ClaimGridAccessible(GridAccess* grid);

// The focus and selection events of the grid, with its cells numbered as above: the
// grid sends these in place of the table view's own, which count header slots that
// the grid does not have.
void AnnounceCurrentCell(QTableWidget* grid, const QModelIndex& current);
void AnnounceSelection(QTableWidget* grid, const QItemSelection& selected,
                       const QItemSelection& deselected);
