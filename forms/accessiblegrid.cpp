/*
 * Presents a string grid to assistive technology as a table whose cells are made on demand. Two
 * row numberings meet here: the grid's own rows, which a cell stores, and positions in ShownRows,
 * from which child indexes and table rows are computed. Table rows start after the shown headers,
 * while child indexes include them. A cell keeps just its table and position and asks the grid for
 * text, place and focus each time, so it follows changes without being told. The table registers
 * its cells with Qt and removes them when it is destroyed.
 */
#include "accessiblegrid.h"

#include "stringgrid.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// One cell of the grid: its text as name, its column as description, and,
// below the headers, a press action that clicks it as the mouse would.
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

    int Col() const { return col_; }
    int GridRow() const { return gridRow_; }

    // A cell of a row that is hidden now is gone for assistive technology.
    bool isValid() const override { return table_->isValid() && table_->Grid()->RowHeights(gridRow_) > 0; }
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
        case QAccessible::Description: return Header() ? QString() : table_->ColumnText(col_);
        default: return {};
        }
    }
    void setText(QAccessible::Text, const QString &) override {}

    QRect rect() const override
    {
        const TStringGrid *grid = table_->Grid();
        const QRect cell = grid->CellRect(col_, gridRow_);
        // Accessible rectangles are in screen coordinates, so the corner is translated from the
        // grid's own and the size is kept.
        return QRect(grid->mapToGlobal(cell.topLeft()), cell.size());
    }

    QAccessible::Role role() const override { return Header() ? QAccessible::ColumnHeader : QAccessible::Cell; }

    QAccessible::State state() const override
    {
        const TStringGrid *grid = table_->Grid();
        QAccessible::State state;
        state.focusable = !Header();
        // The same column and row that focusChild uses, so the cell named there is also the one
        // that says it is focused.
        state.focused = grid->hasFocus() && col_ == grid->Col() && gridRow_ == grid->FocusRow();
        state.invisible = !grid->isVisible();
        return state;
    }

    // A header is no cell of the table, as in Qt's own item views: it is
    // found through the cells below it.
    void *interface_cast(QAccessible::InterfaceType type) override
    {
        if (Header())
            return nullptr;
        // The caller gets an untyped pointer and casts it back to the interface asked for. With
        // several base classes each sits at its own offset, so the cast to the exact base has to
        // come first.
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
        const int headers = table_->HeaderRows();
        if (headers == 0)
            return {};
        // With several shown header rows the one nearest the table counts: for two, the entry at
        // index 1.
        return {table_->Cell(col_, table_->Grid()->ShownRows()[headers - 1])};
    }
    QList<QAccessibleInterface *> rowHeaderCells() const override { return {}; }
    int columnIndex() const override { return col_; }
    // If rows 0, 2 and 3 are shown and row 0 is the header, grid row 3 is at position 2 and
    // becomes table row 1. A hidden row is not found and gives a negative number.
    int rowIndex() const override { return int(table_->Grid()->ShownRows().indexOf(gridRow_)) - table_->HeaderRows(); }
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
    // Compares grid row numbers, not shown positions, so a hidden row above does not change the
    // answer.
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
    // The cells point back to this table, so they are taken out of Qt's registry and deleted
    // together with it.
    for (const auto &[cell, id] : cells_)
        QAccessible::deleteAccessibleInterface(id);
}

// Qt offers an object to the installed factories in turn; null passes it on to the next. The
// object's real type decides here, not the class name.
QAccessibleInterface *AccessibleGrid::Factory(const QString &, QObject *object)
{
    if (auto *grid = dynamic_cast<TStringGrid *>(object))
        return new AccessibleGrid(grid);
    return nullptr;
}

TStringGrid *AccessibleGrid::Grid() const
{
    // The cast holds because the constructor takes nothing but a TStringGrid.
    return static_cast<TStringGrid *>(widget());
}

// Looks the position up in the map and makes and registers the cell the first time. The position
// is not checked here, so callers have to pass one that lies in the grid.
QAccessibleInterface *AccessibleGrid::Cell(int col, int gridRow) const
{
    const auto key = std::make_pair(gridRow, col);
    auto found = cells_.find(key);
    if (found == cells_.end()) {
        // Cells are made from const queries, but their parent() has to hand out a non-const table.
        auto *cell = new AccessibleGridCell(const_cast<AccessibleGrid *>(this), col, gridRow);
        // Registering gives the cell to Qt, which keeps it until its id is deleted; the map
        // therefore holds the id, not the pointer.
        found = cells_.emplace(key, QAccessible::registerAccessibleInterface(cell)).first;
    }
    return QAccessible::accessibleInterface(found->second);
}

int AccessibleGrid::HeaderRows() const
{
    // Hidden headers do not count: with two fixed rows and one of them hidden the result is 1.
    // Callers use the count as an offset into ShownRows, which therefore has to list the headers
    // first.
    const QList<int> shown = Grid()->ShownRows();
    return int(std::count_if(shown.begin(), shown.end(), [this](int row) { return row < Grid()->FixedRows(); }));
}

QString AccessibleGrid::ColumnText(int column) const
{
    const TStringGrid *grid = Grid();
    QStringList texts;
    // Goes through all grid rows, hidden ones and headers included, so the text does not depend on
    // what is shown.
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
    // Only the value is composed here; the name, description and the rest come from the widget.
    // Columns without text are skipped, so they leave no stray comma.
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
    return int(Grid()->ShownRows().size()) - HeaderRows();
}

QString AccessibleGrid::columnDescription(int column) const
{
    const int headers = HeaderRows();
    // Without a shown header the index below would be -1.
    if (headers == 0 || column < 0 || column >= columnCount())
        return {};
    return Grid()->Cells(column, Grid()->ShownRows()[headers - 1]);
}

QAccessibleInterface *AccessibleGrid::cellAt(int row, int column) const
{
    // The column needs its own check: with ten columns, column 10 of row 0 would otherwise turn
    // into the first cell of the next row.
    if (row < 0 || row >= rowCount() || column < 0 || column >= columnCount())
        return nullptr;
    // With one header row and ten columns, row 2, column 3 is child (1 + 2) * 10 + 3 = 33, which
    // child() splits again into column 3 and shown position 3.
    return child((HeaderRows() + row) * columnCount() + column);
}

int AccessibleGrid::childCount() const
{
    return int(Grid()->ShownRows().size()) * columnCount();
}

QAccessibleInterface *AccessibleGrid::child(int index) const
{
    const int columns = columnCount();
    // A grid without columns has no children, so it returns here before the division by zero
    // below.
    if (index < 0 || index >= childCount())
        return nullptr;
    return Cell(index % columns, Grid()->ShownRows()[index / columns]);
}

int AccessibleGrid::indexOfChild(const QAccessibleInterface *child) const
{
    // The parent is compared before the cast below, which relies on it. A hidden row is turned
    // away too: its position of -1 would give -10 + 3 = -7 for column 3 of ten, not the -1 that
    // means no child.
    if (!child || child->parent() != this || !child->isValid())
        return -1;
    const auto *cell = static_cast<const AccessibleGridCell *>(child); // the only children there are
    return int(Grid()->ShownRows().indexOf(cell->GridRow())) * columnCount() + cell->Col();
}

QAccessibleInterface *AccessibleGrid::childAt(int x, int y) const
{
    // Takes screen coordinates, as rect() gives them, and tries the cells in child order. Cells
    // passed on the way are made and registered if they were not yet; a point outside them all
    // gives null.
    for (int index = 0; index < childCount(); ++index) {
        if (QAccessibleInterface *cell = child(index); cell->rect().contains(x, y))
            return cell;
    }
    return nullptr;
}

QAccessibleInterface *AccessibleGrid::focusChild() const
{
    const TStringGrid *grid = Grid();
    // A row of height 0 is hidden and its cell invalid, so no child is reported even though the
    // grid has the keyboard.
    if (!grid->hasFocus() || grid->RowHeights(grid->FocusRow()) == 0)
        return nullptr;
    return Cell(grid->Col(), grid->FocusRow());
}
