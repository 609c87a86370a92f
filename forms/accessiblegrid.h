#pragma once

#include <QAccessibleWidget>

#include <map>

class TStringGrid;

// What assistive technology sees of a string grid: a table of the grid's
// shown rows below the headers, with the shown header row's cells as the
// column headers. The children are the shown cells row by row, headers
// first, as the grid counts them when it tells which one has the focus.
// Every cell is named by its text and described by its column ("S2 OFF").
// The grid's value reads the whole state as one sentence ("S1 ON, S2 OFF, ...").
class AccessibleGrid : public QAccessibleWidget, public QAccessibleTableInterface
{
public:
    explicit AccessibleGrid(TStringGrid *grid);
    ~AccessibleGrid() override;

    static QAccessibleInterface *Factory(const QString &className, QObject *object);

    TStringGrid *Grid() const;
    // The interface of a grid cell, the same one each time it is asked for.
    QAccessibleInterface *Cell(int col, int gridRow) const;
    // The number of shown header rows, which come before the table's rows.
    int HeaderRows() const;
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
    // One registered interface per grid cell, made when first asked for, so
    // that a cell keeps its identity for as long as the grid lives.
    mutable std::map<std::pair<int, int>, QAccessible::Id> cells_;
};
