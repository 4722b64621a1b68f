#pragma once
// Platform-internal: what assistive tools see of a string grid (for the ui .cpp
// files only).
class QAccessibleInterface;
class QObject;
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

// The accessible table of a grid: one cell per grid cell, row by row; each cell's
// press action clicks it. Made by the accessibility factory that string_grid.cpp
// installs.
QAccessibleInterface* NewGridAccessible(GridAccess* grid);
