#pragma once

#include "control.h"

#include <QList>
#include <QWidget>

#include <initializer_list>
#include <vector>

enum class TGridOption { goFixedVertLine, goFixedHorzLine, goVertLine, goHorzLine };
enum class TScrollStyle { ssNone };

// A table of text cells with a current cell, at the size of a switch bank:
// every column as wide as the others, every row as high as the others or
// hidden, the top rows fixed as headers, no fixed columns, no scrolling.
// Header cells never become current. OnClick fires when a mouse click on a
// cell ends, after every keyboard move of the current cell, and, nested
// inside the call, when the program moves the current cell elsewhere.
class TStringGrid : public QWidget, public TControl
{
public:
    explicit TStringGrid(QWidget *parent);

    int ColCount() const { return colCount_; }
    int RowCount() const { return int(cells_.size()); }
    int FixedCols() const { return 0; }
    int FixedRows() const { return fixedRows_; }
    int DefaultColWidth() const { return colWidth_; }
    int DefaultRowHeight() const { return rowHeight_; }
    QColor Color() const { return color_; }

    void SetColCount(int count);
    void SetRowCount(int count);
    // Columns are never fixed here: anything but 0 is refused.
    void SetFixedCols(int count);
    // The current cell starts on the first row below them.
    void SetFixedRows(int count);
    void SetDefaultColWidth(int width);
    void SetDefaultRowHeight(int height);
    void SetColor(TColor color);
    // Which lines are drawn between cells, of the header rows and of the others.
    void SetOptions(std::initializer_list<TGridOption> options);
    // The grid never scrolls and has no scroll bars, the one style there is:
    // every cell must fit inside it.
    void SetScrollBars(TScrollStyle) {}

    // A row is as high as the others, or 0: hidden. No other height is taken.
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
    // OnClick fires. Header cells and cells out of range are not clickable.
    void ClickCell(int col, int row);

    // Whether the keyboard is in use on the grid, so the current column is
    // marked: it got the focus by Tab, or a key was pressed in it, and it
    // has kept the focus since. A mouse press clears it.
    bool FocusMarked() const { return hasFocus() && keyboardInUse_; }

    // Tells assistive technology what the program just did on the grid, as
    // a notice of the window said once the focused cell has been told. Only
    // while the grid has the focus: the user is here to hear it.
    void Announce(const QString &text);

    // The rows a user sees, top to bottom: every row that is not hidden.
    // Drawing, hit-testing, cell places and what assistive technology is
    // shown all follow it.
    QList<int> ShownRows() const;

    // Where a cell is drawn, in the grid's own coordinates; empty for a
    // hidden row's cells.
    QRect CellRect(int col, int row) const;

    // The cell that stands for the current cell to assistive technology:
    // a current cell in a hidden row stands for its column, as the column's
    // first cell below the headers.
    int FocusRow() const;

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
    bool HasOption(TGridOption option) const;
    // Where the cell of the given shown row is drawn.
    QRect ShownCellRect(int col, int shownRow) const;
    bool IsSelectable(int col, int row) const;
    // The cell under a point, if it is one the pointer may make current.
    bool SelectableAt(QPoint position, int &col, int &row) const;
    // Returns whether the current cell changed; fires nothing.
    bool MoveCurrent(int col, int row);
    void MoveCurrentAndClick(int col, int row);
    void CheckIndex(int col, int row) const;
    void SetKeyboardInUse(bool inUse);
    // Assistive technology hears of the focused cell once the event that
    // moved it is handled, so a move that the program undoes at once (a
    // click that parks the current cell again) is not heard, and the grid's
    // own focus comes first.
    void TellAccessibilityLater();
    void TellAccessibility();

    int colCount_ = 5;
    int fixedRows_ = 1;
    int colWidth_ = 64;
    int rowHeight_ = 24;
    std::vector<std::vector<QString>> cells_ = std::vector<std::vector<QString>>(5, std::vector<QString>(5)); // [row][col]
    std::vector<bool> hidden_ = std::vector<bool>(5);
    int col_ = 0;
    int row_ = 1;
    QColor color_;
    QColor fixedColor_;
    unsigned options_ = 0;
    bool tracking_ = false;
    bool keyboardInUse_ = false;
    QString announcement_;
    bool tellingPending_ = false;
    // The child assistive technology was last told has the focus; -1 for none.
    int focusTold_ = -1;
};
