#include "platform/ui/grid_access.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QItemSelectionModel>
#include <QPointer>
#include <QTableWidget>
#include <QWidget>
#include <QWindow>
#include <map>
#include <utility>

namespace {

class GridTableAccessible;

class GridCellAccessible : public QAccessibleInterface,
                           public QAccessibleTableCellInterface,
                           public QAccessibleActionInterface {
 public:
  GridCellAccessible(GridAccess* grid, QTableWidget* table, int row, int col)
      : grid_(grid), table_(table), row_(row), col_(col) {}

  bool isValid() const override {
    return table_ && row_ < table_->rowCount() && col_ < table_->columnCount();
  }
  QObject* object() const override { return nullptr; }
  QWindow* window() const override { return table_ ? table_->window()->windowHandle() : nullptr; }
  QAccessibleInterface* focusChild() const override { return nullptr; }
  QAccessibleInterface* childAt(int, int) const override { return nullptr; }
  QAccessibleInterface* parent() const override {
    return table_ ? QAccessible::queryAccessibleInterface(table_.data()) : nullptr;
  }
  QAccessibleInterface* child(int) const override { return nullptr; }
  int childCount() const override { return 0; }
  int indexOfChild(const QAccessibleInterface*) const override { return -1; }

  QString text(QAccessible::Text t) const override {
    if (t != QAccessible::Name || !isValid()) return QString();
    const QTableWidgetItem* item = table_->item(row_, col_);
    return item ? item->text() : QString();
  }
  void setText(QAccessible::Text, const QString&) override {}
  QRect rect() const override {
    if (!isValid()) return QRect();
    const QRect r = table_->visualRect(table_->model()->index(row_, col_));
    QWidget* viewport = table_->viewport();
    return QRect(viewport->mapToGlobal(r.topLeft()), r.size());
  }
  QAccessible::Role role() const override { return QAccessible::Cell; }
  QAccessible::State state() const override {
    QAccessible::State s;
    if (!isValid()) return s;
    const bool fixed = row_ < grid_->FixedRows() || col_ < grid_->FixedCols();
    s.selectable = !fixed;
    s.selected = isSelected();
    s.focusable = !fixed;
    s.focused = !fixed && table_->hasFocus() && table_->currentRow() == row_ &&
                table_->currentColumn() == col_;
    const QRect r = table_->visualRect(table_->model()->index(row_, col_));
    s.invisible = !table_->isVisible() || !table_->viewport()->rect().intersects(r);
    return s;
  }
  void* interface_cast(QAccessible::InterfaceType t) override {
    if (t == QAccessible::TableCellInterface)
      return static_cast<QAccessibleTableCellInterface*>(this);
    if (t == QAccessible::ActionInterface) return static_cast<QAccessibleActionInterface*>(this);
    return nullptr;
  }

  // QAccessibleTableCellInterface
  int columnExtent() const override { return 1; }
  int rowExtent() const override { return 1; }
  QList<QAccessibleInterface*> columnHeaderCells() const override { return {}; }
  QList<QAccessibleInterface*> rowHeaderCells() const override { return {}; }
  int columnIndex() const override { return col_; }
  int rowIndex() const override { return row_; }
  bool isSelected() const override {
    if (!isValid() || !table_->selectionModel()) return false;
    return table_->selectionModel()->isSelected(table_->model()->index(row_, col_));
  }
  QAccessibleInterface* table() const override { return parent(); }

  // QAccessibleActionInterface: pressing a cell clicks it.
  QStringList actionNames() const override { return {pressAction()}; }
  void doAction(const QString& name) override {
    if (name == pressAction() && isValid()) grid_->Press(col_, row_);
  }
  QStringList keyBindingsForAction(const QString&) const override { return {}; }

 private:
  GridAccess* grid_;
  QPointer<QTableWidget> table_;
  int row_, col_;
};

// The cells, row by row, are the table's children; no header strips of Qt's own
// (the grid hides them).
class GridTableAccessible : public QAccessibleWidget, public QAccessibleTableInterface {
 public:
  explicit GridTableAccessible(GridAccess* grid)
      : QAccessibleWidget(grid->Table(), QAccessible::Table), grid_(grid) {}
  ~GridTableAccessible() override { Forget(); }

  QTableWidget* Table() const { return static_cast<QTableWidget*>(widget()); }

  void* interface_cast(QAccessible::InterfaceType t) override {
    if (t == QAccessible::TableInterface) return static_cast<QAccessibleTableInterface*>(this);
    return QAccessibleWidget::interface_cast(t);
  }

  int childCount() const override { return rowCount() * columnCount(); }
  QAccessibleInterface* child(int index) const override {
    const int cols = columnCount();
    if (index < 0 || cols == 0 || index >= childCount()) return nullptr;
    return cellAt(index / cols, index % cols);
  }
  int indexOfChild(const QAccessibleInterface* child) const override {
    if (!child || child->role() != QAccessible::Cell) return -1;
    auto* cell = const_cast<QAccessibleInterface*>(child)->tableCellInterface();
    if (!cell || cell->table() != this) return -1;
    return cell->rowIndex() * columnCount() + cell->columnIndex();
  }
  QAccessibleInterface* childAt(int x, int y) const override {
    QWidget* viewport = Table()->viewport();
    const QModelIndex at = Table()->indexAt(viewport->mapFromGlobal(QPoint(x, y)));
    return at.isValid() ? cellAt(at.row(), at.column()) : nullptr;
  }
  QAccessibleInterface* focusChild() const override {
    const QModelIndex at = Table()->currentIndex();
    return Table()->hasFocus() && at.isValid() ? cellAt(at.row(), at.column()) : nullptr;
  }

  // QAccessibleTableInterface
  QAccessibleInterface* caption() const override { return nullptr; }
  QAccessibleInterface* summary() const override { return nullptr; }
  QAccessibleInterface* cellAt(int row, int column) const override {
    if (row < 0 || column < 0 || row >= rowCount() || column >= columnCount()) return nullptr;
    const auto key = std::make_pair(row, column);
    if (auto it = cells_.find(key); it != cells_.end()) {
      if (QAccessibleInterface* known = QAccessible::accessibleInterface(it->second)) return known;
    }
    auto* cell = new GridCellAccessible(grid_, Table(), row, column);
    cells_[key] = QAccessible::registerAccessibleInterface(cell);
    return cell;
  }
  int selectedCellCount() const override { return static_cast<int>(selectedCells().size()); }
  QList<QAccessibleInterface*> selectedCells() const override {
    QList<QAccessibleInterface*> out;
    if (!Table()->selectionModel()) return out;
    for (const QModelIndex& i : Table()->selectionModel()->selectedIndexes()) {
      if (QAccessibleInterface* cell = cellAt(i.row(), i.column())) out.push_back(cell);
    }
    return out;
  }
  QString columnDescription(int) const override { return QString(); }
  QString rowDescription(int) const override { return QString(); }
  int columnCount() const override { return Table()->columnCount(); }
  int rowCount() const override { return Table()->rowCount(); }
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
  // Rows or columns added or removed: the cells are made afresh when next asked for.
  // A changed text changes no cell.
  void modelChange(QAccessibleTableModelChangeEvent* e) override {
    if (e->modelChangeType() != QAccessibleTableModelChangeEvent::DataChanged) Forget();
  }

 private:
  void Forget() {
    for (const auto& [key, id] : cells_) {
      if (QAccessible::accessibleInterface(id)) QAccessible::deleteAccessibleInterface(id);
    }
    cells_.clear();
  }

  GridAccess* grid_;
  mutable std::map<std::pair<int, int>, QAccessible::Id> cells_;
};

}  // namespace

QAccessibleInterface* NewGridAccessible(GridAccess* grid) { return new GridTableAccessible(grid); }
