#include "accessiblegrid.h"

#include "stringgrid.h"

using namespace Qt::StringLiterals;

namespace {

// One cell of the grid: its text as name, its column's header as
// description, and a press action that clicks it as the mouse would.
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

    bool isValid() const override { return table_->isValid() && table_->TableRow(gridRow_) >= 0; }
    QObject *object() const override { return nullptr; }
    QAccessibleInterface *parent() const override { return table_; }
    QAccessibleInterface *child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }

    QString text(QAccessible::Text type) const override
    {
        switch (type) {
        case QAccessible::Name: return table_->Grid()->Cells(col_, gridRow_);
        case QAccessible::Description: return Header() ? QString() : table_->columnDescription(col_);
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

    void *interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::TableCellInterface)
            return static_cast<QAccessibleTableCellInterface *>(this);
        if (type == QAccessible::ActionInterface && !Header())
            return static_cast<QAccessibleActionInterface *>(this);
        return nullptr;
    }

    // QAccessibleTableCellInterface
    bool isSelected() const override { return false; }
    QList<QAccessibleInterface *> columnHeaderCells() const override
    {
        const TStringGrid *grid = table_->Grid();
        QList<QAccessibleInterface *> headers;
        if (!Header()) {
            for (int row = 0; row < grid->FixedRows(); ++row) {
                if (const int tableRow = table_->TableRow(row); tableRow >= 0)
                    headers << table_->cellAt(tableRow, col_);
            }
        }
        return headers;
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
        if (name == pressAction())
            table_->Grid()->ClickCell(col_, gridRow_);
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
    for (int gridRow = 0; gridRow < grid->RowCount(); ++gridRow) {
        if (grid->RowHeights(gridRow) > 0 && row-- == 0)
            return gridRow;
    }
    return -1;
}

int AccessibleGrid::TableRow(int gridRow) const
{
    const TStringGrid *grid = Grid();
    if (gridRow < 0 || gridRow >= grid->RowCount() || grid->RowHeights(gridRow) <= 0)
        return -1;
    int row = 0;
    for (int r = 0; r < gridRow; ++r)
        row += grid->RowHeights(r) > 0 ? 1 : 0;
    return row;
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
    const TStringGrid *grid = Grid();
    QStringList columns;
    for (int col = 0; col < grid->ColCount(); ++col) {
        QStringList cells;
        for (int row = 0; row < grid->RowCount(); ++row) {
            const QString cell = grid->Cells(col, row);
            if (!cell.isEmpty())
                cells << cell;
        }
        if (!cells.isEmpty())
            columns << cells.join(u' ');
    }
    return columns.join(u", "_s);
}

int AccessibleGrid::columnCount() const
{
    return Grid()->ColCount();
}

int AccessibleGrid::rowCount() const
{
    int rows = 0;
    while (GridRow(rows) >= 0)
        ++rows;
    return rows;
}

QString AccessibleGrid::columnDescription(int column) const
{
    const TStringGrid *grid = Grid();
    return grid->FixedRows() > 0 && column >= 0 && column < grid->ColCount() ? grid->Cells(column, 0) : QString();
}

QAccessibleInterface *AccessibleGrid::cellAt(int row, int column) const
{
    const int gridRow = GridRow(row);
    if (gridRow < 0 || column < 0 || column >= columnCount())
        return nullptr;
    const auto key = std::make_pair(gridRow, column);
    auto found = cells_.find(key);
    if (found == cells_.end()) {
        auto *cell = new AccessibleGridCell(const_cast<AccessibleGrid *>(this), column, gridRow);
        found = cells_.emplace(key, QAccessible::registerAccessibleInterface(cell)).first;
    }
    return QAccessible::accessibleInterface(found->second);
}

int AccessibleGrid::childCount() const
{
    return rowCount() * columnCount();
}

QAccessibleInterface *AccessibleGrid::child(int index) const
{
    const int columns = columnCount();
    if (index < 0 || columns == 0 || index >= childCount())
        return nullptr;
    return cellAt(index / columns, index % columns);
}

int AccessibleGrid::indexOfChild(const QAccessibleInterface *child) const
{
    const QAccessibleTableCellInterface *cell =
        child ? const_cast<QAccessibleInterface *>(child)->tableCellInterface() : nullptr;
    if (!cell || cell->table() != this)
        return -1;
    return cell->rowIndex() * columnCount() + cell->columnIndex();
}

QAccessibleInterface *AccessibleGrid::childAt(int x, int y) const
{
    const TStringGrid *grid = Grid();
    const QPoint point = grid->mapFromGlobal(QPoint(x, y));
    for (int row = 0; row < rowCount(); ++row) {
        for (int col = 0; col < columnCount(); ++col) {
            if (grid->CellRect(col, GridRow(row)).contains(point))
                return cellAt(row, col);
        }
    }
    return nullptr;
}

QAccessibleInterface *AccessibleGrid::focusChild() const
{
    const TStringGrid *grid = Grid();
    if (!grid->hasFocus())
        return nullptr;
    // A current cell parked out of sight stands for its column: the column's
    // first cell below the header, which says whether that switch is on.
    int row = TableRow(grid->Row());
    if (row < 0)
        row = TableRow(grid->FixedRows());
    return row >= 0 ? cellAt(row, grid->Col()) : nullptr;
}
