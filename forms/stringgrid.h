#pragma once

#include "control.h"

#include <QAccessible>
#include <QWidget>

#include <vector>

class QPainter;

#include <initializer_list>

enum class TGridOption { goFixedVertLine, goFixedHorzLine, goVertLine, goHorzLine };
enum class TScrollStyle { ssNone };

// A table of text cells with a current cell. The fixed (header) rows and
// columns can never become current. OnClick fires when a mouse click on a
// cell ends, after every keyboard move of the current cell, and, nested
// inside the call, when the program moves the current cell elsewhere.
class TStringGrid : public QWidget, public TControl
{
public:
    explicit TStringGrid(QWidget *parent);

    int ColCount() const { return colCount_; }
    int RowCount() const { return rowCount_; }
    int FixedCols() const { return fixedCols_; }
    int FixedRows() const { return fixedRows_; }
    int DefaultColWidth() const { return defaultColWidth_; }
    int DefaultRowHeight() const { return defaultRowHeight_; }
    QColor Color() const { return color_; }
    bool HasOption(TGridOption option) const;

    void SetColCount(int count);
    void SetRowCount(int count);
    // The current cell starts at the first cell that is not fixed.
    void SetFixedCols(int count);
    void SetFixedRows(int count);
    void SetDefaultColWidth(int width);
    void SetDefaultRowHeight(int height);
    void SetColor(TColor color);
    void SetOptions(std::initializer_list<TGridOption> options);
    // The grid never scrolls and has no scroll bars, the one style there is:
    // every cell must fit inside it.
    void SetScrollBars(TScrollStyle) {}

    int RowHeights(int row) const;
    void SetRowHeights(int row, int height);

    QString Cells(int col, int row) const;
    void SetCells(int col, int row, const QString &text);

    int Row() const { return row_; }
    int Col() const { return col_; }
    // Moving the current cell to a different cell runs OnClick before returning.
    void SetRow(int row);
    void SetCol(int col);

    // What a mouse click on the cell does: the cell becomes current and
    // OnClick fires. Fixed cells and cells out of range are not clickable.
    void ClickCell(int col, int row);

    // Whether the keyboard is in use on the grid, so the current column is
    // marked: it got the focus by Tab, or a key was pressed in it, and it
    // has kept the focus since. A mouse press clears it.
    bool FocusMarked() const { return hasFocus() && keyboardInUse_; }

    // Tells assistive technology what the program just did on the grid, as
    // a notice of the window said once the focused cell has been told. Only
    // while the grid has the focus: the user is here to hear it.
    void Announce(const QString &text);

    // Where a cell is drawn, in the grid's own coordinates; empty for cells
    // of zero height or width.
    QRect CellRect(int col, int row) const;

    TNotifyEvent OnClick;

    // Room the sunken border takes on every side.
    static constexpr int kBorderWidth = 2;
    static constexpr int kLineWidth = 1;
    // Cell text starts this far inside the cell's left and top edges.
    static constexpr int kTextInset = 2;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    bool IsSelectable(int col, int row) const;
    // Returns whether the current cell changed; fires nothing.
    bool MoveCurrent(int col, int row);
    void MoveCurrentAndClick(int col, int row);
    bool CellAt(QPoint position, int &col, int &row) const;
    void ResizeCells();
    void CheckIndex(int col, int row) const;
    // The current column's non-fixed cells, where the focus mark is drawn.
    QRect FocusMarkRect() const;
    void DrawFocusMark(QPainter &painter) const;
    void SetKeyboardInUse(bool inUse);
    // Assistive technology hears of the focused cell once the event that
    // moved it is handled, so a move that the program undoes at once (a
    // click that parks the current cell again) is not heard, and the grid's
    // own focus comes first.
    void TellAccessibilityLater();
    void TellAccessibility();

    int colCount_ = 5;
    int rowCount_ = 5;
    int fixedCols_ = 1;
    int fixedRows_ = 1;
    int defaultColWidth_ = 64;
    int defaultRowHeight_ = 24;
    std::vector<int> rowHeights_;
    std::vector<std::vector<QString>> cells_; // [row][col]
    int col_ = 1;
    int row_ = 1;
    QColor color_;
    QColor fixedColor_;
    unsigned options_ = 0;
    bool tracking_ = false;
    bool keyboardInUse_ = false;
    QString announcement_;
    bool tellingPending_ = false;
    // The cell assistive technology was last told has the focus; 0 for none.
    QAccessible::Id focusTold_ = 0;
};
