#pragma once

#include <QAccessibleWidget>

#include <map>

class TStringGrid;

// What assistive technology sees of a string grid: a table whose rows are
// the grid's visible rows below the fixed ones, with the fixed row's cells as
// the column headers. The header cells come first among the children, then
// the table's cells row by row. Every cell is named by its text and described
// by its column ("S2 OFF"). The keyboard's cell is the focused child. The
// grid's value reads the whole state as one sentence ("S1 ON, S2 OFF, ...").
class AccessibleGrid : public QAccessibleWidget, public QAccessibleTableInterface
{
public:
    explicit AccessibleGrid(TStringGrid *grid);
    ~AccessibleGrid() override;

    static QAccessibleInterface *Factory(const QString &className, QObject *object);

    TStringGrid *Grid() const;
    // The grid row shown as table row `row`, and back; -1 if there is none.
    int GridRow(int row) const;
    int TableRow(int gridRow) const;
    // The header cell of a column; null if the grid shows no header row.
    QAccessibleInterface *HeaderCell(int column) const;
    // The column's texts from top to bottom, empty cells left out: "S2 OFF".
    QString ColumnText(int column) const;

    // QAccessibleInterface
    void *interface_cast(QAccessible::InterfaceType type) override;
    QString text(QAccessible::Text type) const override;
    int childCount() const override;
    QAccessibleInterface *child(int index) const override;
    int indexOfChild(const QAccessibleInterface *child) const override;
    QAccessibleInterface *childAt(int x, int y) const override;
    QAccessibleInterface *focusChild() const override;

    // QAccessibleTableInterface
    QAccessibleInterface *caption() const override { return nullptr; }
    QAccessibleInterface *summary() const override { return nullptr; }
    QAccessibleInterface *cellAt(int row, int column) const override;
    int selectedCellCount() const override { return 0; }
    QList<QAccessibleInterface *> selectedCells() const override { return {}; }
    QString columnDescription(int column) const override;
    QString rowDescription(int) const override { return {}; }
    int selectedColumnCount() const override { return 0; }
    int selectedRowCount() const override { return 0; }
    int columnCount() const override;
    int rowCount() const override;
    QList<int> selectedColumns() const override { return {}; }
    QList<int> selectedRows() const override { return {}; }
    bool isColumnSelected(int) const override { return false; }
    bool isRowSelected(int) const override { return false; }
    bool selectRow(int) override { return false; }
    bool selectColumn(int) override { return false; }
    bool unselectRow(int) override { return false; }
    bool unselectColumn(int) override { return false; }
    void modelChange(QAccessibleTableModelChangeEvent *) override {}

private:
    // The grid's header row shown above the table; -1 if none is visible.
    int HeaderGridRow() const;
    QAccessibleInterface *CellOfGrid(int gridRow, int column) const;

    // One registered interface per grid cell, made when first asked for, so
    // that a cell keeps its identity for as long as the grid lives.
    mutable std::map<std::pair<int, int>, QAccessible::Id> cells_;
};
