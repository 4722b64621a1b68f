#pragma once
// The string grid: a table of texts with fixed rows and columns.
#include <functional>
#include <string>

#include "platform/ui/control.h"

class GridTable;

enum TScrollStyle { ssNone, ssHorizontal, ssVertical, ssBoth };

// The fixed rows (at the top) and fixed columns (at the left) stay in place while
// the other cells scroll; they take no selection.
class TStringGrid : public ControlOf<GridTable> {
 public:
  TStringGrid(TControl* parent, const std::string& name, int left, int top, int width, int height,
              int col_count, int row_count, int fixed_cols = 1, int fixed_rows = 1,
              TTabOrder tab_order = {});
  int ColCount() const { return cols_; }
  int RowCount() const { return rows_; }
  void SetRowCount(int count);
  std::string Cells(int col, int row) const;
  // Setting a cell to the text it holds changes nothing on screen.
  void SetCell(int col, int row, const std::string& text);
  void SetDefaultColWidth(int width);
  void SetColWidth(int col, int width);
  int ColWidth(int col) const;
  void SetDefaultRowHeight(int height);
  // Which scroll bars the grid shows when its cells do not fit (both by default).
  void SetScrollBars(TScrollStyle style);
  int Col() const;
  int Row() const;
  // As the operator's click on a cell: selects it and runs OnClick; on a fixed cell
  // it selects nothing and runs only OnFixedCellClick.
  void Select(int col, int row);
  TNotifyEvent OnClick;
  std::function<void(int col, int row)> OnFixedCellClick;

 private:
  void Rebuild();
  int cols_, rows_, fixed_cols_, fixed_rows_;
  int default_col_width_ = 64, default_row_height_ = 24;
};
