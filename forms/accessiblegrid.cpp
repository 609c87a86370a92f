#include "accessiblegrid.h"

#include "stringgrid.h"

using namespace Qt::StringLiterals;

namespace {

// One cell of the grid: its text as name, its column as description, and,
// below the header, a press action that clicks it as the mouse would.
class AccessibleGridCell : public QAccessibleInterface,
                           public QAccessibleTableCellInterface,
                           public QAccessibleActionInterface
{
public:
    AccessibleGridCell(AccessibleGrid *table, int col, int gridRow)
        : table_(table)
        , col_(col)
        , gridRow_(gridRow)
    {
    }

    bool isValid() const override
    {
        if (!table_->isValid())
            return false;
        return Header() ? table_->Grid()->RowHeights(gridRow_) > 0 : table_->TableRow(gridRow_) >= 0;
    }
    QObject *object() const override { return nullptr; }
    QAccessibleInterface *parent() const override { return table_; }
    QAccessibleInterface *child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }

    QString text(QAccessible::Text type) const override
    {
        const TStringGrid *grid = table_->Grid();
        switch (type) {
        case QAccessible::Name: return grid->Cells(col_, gridRow_);
        case QAccessible::Description: return Header() ? QString() : table_->ColumnText(col_);
        default: return {};
        }
    }
    void setText(QAccessible::Text, const QString &) override {}

    QRect rect() const override
    {
        const TStringGrid *grid = table_->Grid();
        const QRect cell = grid->CellRect(col_, gridRow_);
        return QRect(grid->mapToGlobal(cell.topLeft()), cell.size());
    }

    QAccessible::Role role() const override { return Header() ? QAccessible::ColumnHeader : QAccessible::Cell; }

    QAccessible::State state() const override
    {
        QAccessible::State state;
        const TStringGrid *grid = table_->Grid();
        state.focusable = !Header();
        state.focused = grid->hasFocus() && table_->focusChild() == this;
        state.invisible = !grid->isVisible();
        return state;
    }

    // A header is no cell of the table, as in Qt's own item views: it is
    // found through the cells below it.
    void *interface_cast(QAccessible::InterfaceType type) override
    {
        if (Header())
            return nullptr;
        if (type == QAccessible::TableCellInterface)
            return static_cast<QAccessibleTableCellInterface *>(this);
        if (type == QAccessible::ActionInterface)
            return static_cast<QAccessibleActionInterface *>(this);
        return nullptr;
    }

    // QAccessibleTableCellInterface
    bool isSelected() const override { return false; }
    QList<QAccessibleInterface *> columnHeaderCells() const override
    {
        if (QAccessibleInterface *header = table_->HeaderCell(col_))
            return {header};
        return {};
    }
    QList<QAccessibleInterface *> rowHeaderCells() const override { return {}; }
    int columnIndex() const override { return col_; }
    int rowIndex() const override { return table_->TableRow(gridRow_); }
    int columnExtent() const override { return 1; }
    int rowExtent() const override { return 1; }
    QAccessibleInterface *table() const override { return table_; }

    // QAccessibleActionInterface
    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString &name) override
    {
        if (name != pressAction())
            return;
        // As a mouse press does, the press takes the keyboard to the grid, so
        // that what the click changes is said where the user is.
        TStringGrid *grid = table_->Grid();
        grid->setFocus(Qt::OtherFocusReason);
        grid->ClickCell(col_, gridRow_);
    }
    QStringList keyBindingsForAction(const QString &) const override { return {}; }

private:
    bool Header() const { return gridRow_ < table_->Grid()->FixedRows(); }

    AccessibleGrid *table_;
    int col_;
    int gridRow_;
};

} // namespace

AccessibleGrid::AccessibleGrid(TStringGrid *grid)
    : QAccessibleWidget(grid, QAccessible::Table)
{
}

AccessibleGrid::~AccessibleGrid()
{
    for (const auto &[cell, id] : cells_)
        QAccessible::deleteAccessibleInterface(id);
}

QAccessibleInterface *AccessibleGrid::Factory(const QString &, QObject *object)
{
    if (auto *grid = dynamic_cast<TStringGrid *>(object))
        return new AccessibleGrid(grid);
    return nullptr;
}

TStringGrid *AccessibleGrid::Grid() const
{
    return static_cast<TStringGrid *>(widget());
}

int AccessibleGrid::GridRow(int row) const
{
    const TStringGrid *grid = Grid();
    for (int gridRow = grid->FixedRows(); gridRow < grid->RowCount(); ++gridRow) {
        if (grid->RowHeights(gridRow) > 0 && row-- == 0)
            return gridRow;
    }
    return -1;
}

int AccessibleGrid::TableRow(int gridRow) const
{
    const TStringGrid *grid = Grid();
    if (gridRow < grid->FixedRows() || gridRow >= grid->RowCount() || grid->RowHeights(gridRow) <= 0)
        return -1;
    int row = 0;
    for (int r = grid->FixedRows(); r < gridRow; ++r)
        row += grid->RowHeights(r) > 0 ? 1 : 0;
    return row;
}

int AccessibleGrid::HeaderGridRow() const
{
    const TStringGrid *grid = Grid();
    for (int row = grid->FixedRows() - 1; row >= 0; --row) {
        if (grid->RowHeights(row) > 0)
            return row;
    }
    return -1;
}

QAccessibleInterface *AccessibleGrid::HeaderCell(int column) const
{
    const int row = HeaderGridRow();
    return row >= 0 && column >= 0 && column < columnCount() ? CellOfGrid(row, column) : nullptr;
}

QString AccessibleGrid::ColumnText(int column) const
{
    const TStringGrid *grid = Grid();
    QStringList texts;
    for (int row = 0; row < grid->RowCount(); ++row) {
        if (const QString text = grid->Cells(column, row); !text.isEmpty())
            texts << text;
    }
    return texts.join(u' ');
}

void *AccessibleGrid::interface_cast(QAccessible::InterfaceType type)
{
    if (type == QAccessible::TableInterface)
        return static_cast<QAccessibleTableInterface *>(this);
    return QAccessibleWidget::interface_cast(type);
}

QString AccessibleGrid::text(QAccessible::Text type) const
{
    if (type != QAccessible::Value)
        return QAccessibleWidget::text(type);
    QStringList columns;
    for (int col = 0; col < columnCount(); ++col) {
        if (const QString column = ColumnText(col); !column.isEmpty())
            columns << column;
    }
    return columns.join(u", "_s);
}

int AccessibleGrid::columnCount() const
{
    return Grid()->ColCount();
}

int AccessibleGrid::rowCount() const
{
    const TStringGrid *grid = Grid();
    int rows = 0;
    for (int gridRow = grid->FixedRows(); gridRow < grid->RowCount(); ++gridRow)
        rows += grid->RowHeights(gridRow) > 0 ? 1 : 0;
    return rows;
}

QString AccessibleGrid::columnDescription(int column) const
{
    const int row = HeaderGridRow();
    return row >= 0 && column >= 0 && column < columnCount() ? Grid()->Cells(column, row) : QString();
}

QAccessibleInterface *AccessibleGrid::CellOfGrid(int gridRow, int column) const
{
    const auto key = std::make_pair(gridRow, column);
    auto found = cells_.find(key);
    if (found == cells_.end()) {
        auto *cell = new AccessibleGridCell(const_cast<AccessibleGrid *>(this), column, gridRow);
        found = cells_.emplace(key, QAccessible::registerAccessibleInterface(cell)).first;
    }
    return QAccessible::accessibleInterface(found->second);
}

QAccessibleInterface *AccessibleGrid::cellAt(int row, int column) const
{
    const int gridRow = GridRow(row);
    if (gridRow < 0 || column < 0 || column >= columnCount())
        return nullptr;
    return CellOfGrid(gridRow, column);
}

int AccessibleGrid::childCount() const
{
    const int headers = HeaderGridRow() >= 0 ? 1 : 0;
    return (headers + rowCount()) * columnCount();
}

QAccessibleInterface *AccessibleGrid::child(int index) const
{
    const int columns = columnCount();
    if (index < 0 || columns == 0 || index >= childCount())
        return nullptr;
    if (HeaderGridRow() >= 0) {
        if (index < columns)
            return HeaderCell(index);
        index -= columns;
    }
    return cellAt(index / columns, index % columns);
}

int AccessibleGrid::indexOfChild(const QAccessibleInterface *child) const
{
    if (!child || child->parent() != this)
        return -1;
    const int headers = HeaderGridRow() >= 0 ? columnCount() : 0;
    for (int col = 0; col < headers; ++col) {
        if (HeaderCell(col) == child)
            return col;
    }
    const QAccessibleTableCellInterface *cell = const_cast<QAccessibleInterface *>(child)->tableCellInterface();
    if (!cell || cell->rowIndex() < 0)
        return -1;
    return headers + cell->rowIndex() * columnCount() + cell->columnIndex();
}

QAccessibleInterface *AccessibleGrid::childAt(int x, int y) const
{
    const QPoint point(x, y);
    for (int index = 0; index < childCount(); ++index) {
        QAccessibleInterface *cell = child(index);
        if (cell->rect().contains(point))
            return cell;
    }
    return nullptr;
}

QAccessibleInterface *AccessibleGrid::focusChild() const
{
    const TStringGrid *grid = Grid();
    if (!grid->hasFocus())
        return nullptr;
    // A current cell kept out of sight stands for its column: the column's
    // first cell of the table.
    int row = TableRow(grid->Row());
    if (row < 0)
        row = 0;
    return cellAt(row, grid->Col());
}
