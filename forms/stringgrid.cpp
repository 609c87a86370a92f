/*
 * Keeps a table of strings, draws it, and turns mouse, keyboard and program calls into moves of
 * one current cell. Clicks, keys, SetRow and SetCol go through MoveCurrent, which repaints if the
 * keyboard mark shows and queues a message to assistive technology; its callers decide whether
 * OnClick fires. Rows have two numberings: the index into cells_ and hidden_, and the position
 * among ShownRows, which drawing, hit-testing and accessible child numbers use. cells_ and hidden_
 * must keep the same length, and each row colCount_ strings.
 */
#include "stringgrid.h"

#include "announcer.h"

#include <QAccessible>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <stdexcept>
#include <utility>

TStringGrid::TStringGrid(QWidget *parent)
    : QWidget(parent)
    , TControl(static_cast<QWidget &>(*this))
    , color_(ColorOf(TColor::clWhite))
    , fixedColor_(ColorOf(TColor::clBtnFace))
{
    setFocusPolicy(Qt::StrongFocus);
    // Qt does not clear the background first, so paintEvent has to cover the whole widget itself;
    // it starts by filling rect().
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void TStringGrid::SetColCount(int count)
{
    colCount_ = count;
    for (auto &row : cells_)
        row.resize(std::size_t(count));
    update();
}

void TStringGrid::SetRowCount(int count)
{
    // New rows get colCount_ empty strings, and hidden_ is resized in step, with new rows shown.
    // Rows that stay keep their text and their hidden state.
    cells_.resize(std::size_t(count), std::vector<QString>(std::size_t(colCount_)));
    hidden_.resize(std::size_t(count));
    update();
}

void TStringGrid::SetFixedCols(int count)
{
    if (count != 0)
        throw std::invalid_argument("This grid has no fixed columns");
}

void TStringGrid::SetFixedRows(int count)
{
    fixedRows_ = count;
    row_ = fixedRows_;
}

void TStringGrid::SetDefaultColWidth(int width)
{
    colWidth_ = width;
    update();
}

void TStringGrid::SetDefaultRowHeight(int height)
{
    rowHeight_ = height;
    update();
}

void TStringGrid::SetColor(TColor color)
{
    color_ = ColorOf(color);
    update();
}

void TStringGrid::SetOptions(std::initializer_list<TGridOption> options)
{
    options_ = 0;
    for (const TGridOption option : options)
        options_ |= 1u << unsigned(option);
    update();
}

bool TStringGrid::HasOption(TGridOption option) const
{
    return (options_ >> unsigned(option)) & 1u;
}

void TStringGrid::CheckIndex(int col, int row) const
{
    if (col < 0 || col >= colCount_ || row < 0 || row >= RowCount())
        throw std::out_of_range("Grid index out of range");
}

int TStringGrid::RowHeights(int row) const
{
    CheckIndex(0, row);
    return hidden_[std::size_t(row)] ? 0 : rowHeight_;
}

void TStringGrid::SetRowHeights(int row, int height)
{
    CheckIndex(0, row);
    if (height != 0 && height != rowHeight_)
        throw std::invalid_argument("A grid row is as high as the others, or hidden");
    // Only a flag is stored, so a row shown again takes whatever rowHeight_ then is, and its cells
    // keep their text.
    hidden_[std::size_t(row)] = height == 0;
    update();
}

QList<int> TStringGrid::ShownRows() const
{
    QList<int> rows;
    for (int row = 0; row < RowCount(); ++row)
        if (!hidden_[std::size_t(row)])
            rows << row;
    return rows;
}

QString TStringGrid::Cells(int col, int row) const
{
    CheckIndex(col, row);
    return cells_[std::size_t(row)][std::size_t(col)];
}

void TStringGrid::SetCells(int col, int row, const QString &text)
{
    CheckIndex(col, row);
    QString &cell = cells_[std::size_t(row)][std::size_t(col)];
    if (cell == text)
        return;
    cell = text;
    update(CellRect(col, row));
    // Assistive technology that caches cells hears the change without asking
    // again; without any listening, a keystroke does not pay for telling it.
    if (QAccessible::isActive()) {
        QAccessibleTableModelChangeEvent changed(this, QAccessibleTableModelChangeEvent::DataChanged);
        changed.setFirstColumn(col);
        changed.setLastColumn(col);
        QAccessible::updateAccessibility(&changed);
    }
}

bool TStringGrid::IsSelectable(int col, int row) const
{
    // Hidden rows count as selectable, so the program can park the current cell in one.
    return col >= 0 && col < colCount_ && row >= fixedRows_ && row < RowCount();
}

void TStringGrid::SetRow(int row)
{
    if (!IsSelectable(col_, row))
        throw std::out_of_range("Grid index out of range");
    MoveCurrentAndClick(col_, row);
}

void TStringGrid::SetCol(int col)
{
    if (!IsSelectable(col, row_))
        throw std::out_of_range("Grid index out of range");
    MoveCurrentAndClick(col, row_);
}

void TStringGrid::ClickCell(int col, int row)
{
    if (!IsSelectable(col, row))
        return;
    // OnClick fires even when the cell was already current, which MoveCurrentAndClick would not
    // do.
    MoveCurrent(col, row);
    Fire(OnClick);
}

bool TStringGrid::MoveCurrent(int col, int row)
{
    if (col == col_ && row == row_)
        return false;
    col_ = col;
    row_ = row;
    if (FocusMarked())
        update();
    TellAccessibilityLater();
    return true;
}

void TStringGrid::MoveCurrentAndClick(int col, int row)
{
    // The position changes before OnClick runs, so a handler reads the new cell. A handler may
    // move the cell again: OnClick then nests, until the handler asks for the cell that is already
    // current.
    if (MoveCurrent(col, row))
        Fire(OnClick);
}

int TStringGrid::FocusRow() const
{
    if (!hidden_[std::size_t(row_)])
        return row_;
    // With one header row and row 3 hidden, a current cell in row 3 is reported in row 1, if that
    // is shown. With no row shown below the headers the hidden row_ comes back, and
    // TellAccessibility drops it.
    const QList<int> shown = ShownRows();
    const auto below = std::find_if(shown.begin(), shown.end(), [this](int row) { return row >= fixedRows_; });
    return below == shown.end() ? row_ : *below;
}

void TStringGrid::Announce(const QString &text)
{
    // Kept for no one, it would be said as news once a screen reader starts.
    if (!hasFocus() || !QAccessible::isActive())
        return;
    announcement_ = text;
    TellAccessibilityLater();
}

void TStringGrid::TellAccessibilityLater()
{
    // One queued call serves several moves and announcements: TellAccessibility reads the state
    // when it runs, so only the last position and the last text are told.
    if (tellingPending_ || !hasFocus() || !QAccessible::isActive())
        return;
    tellingPending_ = true;
    QMetaObject::invokeMethod(this, &TStringGrid::TellAccessibility, Qt::QueuedConnection);
}

void TStringGrid::TellAccessibility()
{
    tellingPending_ = false;
    // Taken out before the checks, so a text that cannot be said now is dropped and not said later
    // with another.
    const QString announcement = std::exchange(announcement_, QString());
    const int shownRow = int(ShownRows().indexOf(FocusRow()));
    if (!hasFocus() || shownRow < 0)
        return;
    // The grid's children are its shown cells, row by row.
    if (const int child = shownRow * colCount_ + col_; child != focusTold_) {
        focusTold_ = child;
        QAccessibleEvent focus(this, QAccessible::Focus);
        focus.setChild(child);
        QAccessible::updateAccessibility(&focus);
    }
    if (!announcement.isEmpty())
        AnnounceNotice(*window(), announcement);
}

QRect TStringGrid::CellRect(int col, int row) const
{
    const int shownRow = int(ShownRows().indexOf(row));
    if (col < 0 || col >= colCount_ || shownRow < 0)
        return {};
    return ShownCellRect(col, shownRow);
}

QRect TStringGrid::ShownCellRect(int col, int shownRow) const
{
    // With the default sizes a cell and its line take 65 by 25 pixels, so column 2 of shown row 1
    // starts at x = 2 + 2 * 65 = 132 and y = 2 + 25 = 27.
    return {kBorderWidth + col * (colWidth_ + kLineWidth), kBorderWidth + shownRow * (rowHeight_ + kLineWidth),
            colWidth_, rowHeight_};
}

bool TStringGrid::SelectableAt(QPoint position, int &col, int &row) const
{
    const QPoint inside = position - QPoint(kBorderWidth, kBorderWidth);
    const int shownRow = inside.y() / (rowHeight_ + kLineWidth);
    const QList<int> shown = ShownRows();
    // The lines between cells belong to no cell.
    if (inside.x() < 0 || inside.y() < 0 || inside.x() % (colWidth_ + kLineWidth) >= colWidth_
        || inside.y() % (rowHeight_ + kLineWidth) >= rowHeight_ || shownRow >= shown.size())
        return false;
    col = inside.x() / (colWidth_ + kLineWidth);
    row = shown[shownRow];
    return IsSelectable(col, row);
}

void TStringGrid::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QPalette &pal = palette();
    painter.fillRect(rect(), pal.color(QPalette::Window));

    // Sunken border, two pixels deep: darker above and left, lighter below and right.
    const QRect outer = rect().adjusted(0, 0, -1, -1);
    const QRect inner = outer.adjusted(1, 1, -1, -1);
    const auto edges = [&painter](const QRect &edge, const QColor &topLeft, const QColor &bottomRight) {
        painter.setPen(topLeft);
        painter.drawLine(edge.topLeft(), edge.topRight());
        painter.drawLine(edge.topLeft(), edge.bottomLeft());
        painter.setPen(bottomRight);
        painter.drawLine(edge.bottomLeft(), edge.bottomRight());
        painter.drawLine(edge.topRight(), edge.bottomRight());
    };
    edges(outer, pal.color(QPalette::Mid), pal.color(QPalette::Light));
    edges(inner, pal.color(QPalette::Shadow), pal.color(QPalette::Midlight));

    painter.setClipRect(rect().adjusted(kBorderWidth, kBorderWidth, -kBorderWidth, -kBorderWidth));
    const QColor lineColor = pal.color(QPalette::Dark);
    const QColor gap = pal.color(QPalette::Window);
    const QList<int> shown = ShownRows();
    QRect mark; // the keyboard's column below the headers
    for (int shownRow = 0; shownRow < shown.size(); ++shownRow) {
        const int row = shown[shownRow];
        const bool fixed = row < fixedRows_;
        const bool vertLine = HasOption(fixed ? TGridOption::goFixedVertLine : TGridOption::goVertLine);
        const bool horzLine = HasOption(fixed ? TGridOption::goFixedHorzLine : TGridOption::goHorzLine);
        if (!fixed)
            mark |= ShownCellRect(col_, shownRow);
        for (int col = 0; col < colCount_; ++col) {
            const QRect cell = ShownCellRect(col, shownRow);
            painter.fillRect(cell, fixed ? fixedColor_ : color_);
            // QRect::right() is the last pixel inside, so the line starts one further. Both strips
            // include the corner where they meet; the horizontal one is painted last and decides
            // its colour.
            painter.fillRect(cell.right() + 1, cell.top(), kLineWidth, cell.height() + kLineWidth, vertLine ? lineColor : gap);
            painter.fillRect(cell.left(), cell.bottom() + 1, cell.width() + kLineWidth, kLineWidth, horzLine ? lineColor : gap);
            painter.setPen(pal.color(QPalette::WindowText));
            painter.drawText(cell.adjusted(kTextInset, kTextInset, 0, 0),
                             Qt::AlignLeft | Qt::AlignAbsolute | Qt::AlignTop | Qt::TextSingleLine,
                             cells_[std::size_t(row)][std::size_t(col)]);
        }
    }
    // The keyboard's column is marked two pixels wide, over its outermost
    // pixels and the lines around it. A printout shows the window's content,
    // not where the keyboard is.
    if (FocusMarked() && !BeingPrinted(*this) && !mark.isEmpty()) {
        painter.setPen(QPen(pal.color(QPalette::Highlight), 2));
        painter.setBrush(Qt::NoBrush);
        // QRectF puts the outline on the true edge of the column, so the 2-pixel pen covers one
        // pixel on each side.
        painter.drawRect(QRectF(mark));
    }
}

void TStringGrid::SetKeyboardInUse(bool inUse)
{
    if (keyboardInUse_ == inUse)
        return;
    keyboardInUse_ = inUse;
    update();
}

void TStringGrid::focusInEvent(QFocusEvent *event)
{
    QWidget::focusInEvent(event);
    if (event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason)
        SetKeyboardInUse(true);
    else if (event->reason() == Qt::MouseFocusReason)
        SetKeyboardInUse(false);
    update();
    // Qt tells of the grid's focus after this returns; the cell follows.
    focusTold_ = -1;
    TellAccessibilityLater();
}

void TStringGrid::focusOutEvent(QFocusEvent *event)
{
    QWidget::focusOutEvent(event);
    // Switching to another window and back keeps the mark; leaving the grid
    // within the window ends it.
    if (event->reason() != Qt::ActiveWindowFocusReason && event->reason() != Qt::PopupFocusReason)
        keyboardInUse_ = false;
    update();
}

void TStringGrid::mousePressEvent(QMouseEvent *event)
{
    setFocus(Qt::MouseFocusReason);
    // Needed besides setFocus, which sends no focus event when the grid already has the focus.
    SetKeyboardInUse(false);
    int col = 0;
    int row = 0;
    if (event->button() == Qt::LeftButton && SelectableAt(event->position().toPoint(), col, row)) {
        tracking_ = true;
        // Moves without OnClick; mouseMoveEvent follows a drag in the same way, and the release
        // fires once for the whole gesture.
        MoveCurrent(col, row);
    }
}

void TStringGrid::mouseMoveEvent(QMouseEvent *event)
{
    int col = 0;
    int row = 0;
    if (tracking_ && SelectableAt(event->position().toPoint(), col, row))
        MoveCurrent(col, row);
}

void TStringGrid::mouseReleaseEvent(QMouseEvent *event)
{
    // A press on a header or a line does not set tracking_, so its release is no click. After a
    // valid press OnClick fires wherever the button is released, for the cell current by then.
    if (event->button() != Qt::LeftButton || !tracking_)
        return;
    tracking_ = false;
    Fire(OnClick);
}

void TStringGrid::keyPressEvent(QKeyEvent *event)
{
    SetKeyboardInUse(true);
    const bool control = event->modifiers() & Qt::ControlModifier;
    const int lastRow = RowCount() - 1;
    int col = col_;
    int row = row_;
    // Moves stop at the outer columns, the last row and the first row below the headers. There the
    // key is still accepted, but with the position unchanged no OnClick follows.
    switch (event->key()) {
    case Qt::Key_Left: col = std::max(0, col - 1); break;
    case Qt::Key_Right: col = std::min(colCount_ - 1, col + 1); break;
    case Qt::Key_Up: row = std::max(fixedRows_, row - 1); break;
    case Qt::Key_Down: row = std::min(lastRow, row + 1); break;
    case Qt::Key_PageUp: row = fixedRows_; break;
    case Qt::Key_PageDown: row = lastRow; break;
    case Qt::Key_Home: col = 0; row = control ? fixedRows_ : row; break;
    case Qt::Key_End: col = colCount_ - 1; row = control ? lastRow : row; break;
    default:
        QWidget::keyPressEvent(event);
        return;
    }
    event->accept();
    MoveCurrentAndClick(col, row);
}
