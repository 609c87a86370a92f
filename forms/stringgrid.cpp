#include "stringgrid.h"

#include "announcer.h"

#include <QAccessible>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <initializer_list>
#include <stdexcept>
#include <utility>

namespace {

unsigned Bit(TGridOption option)
{
    return 1u << static_cast<unsigned>(option);
}

} // namespace

TStringGrid::TStringGrid(QWidget *parent)
    : QWidget(parent)
    , TControl(static_cast<QWidget &>(*this))
    , color_(ColorOf(TColor::clWhite))
    , fixedColor_(ColorOf(TColor::clBtnFace))
{
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
    ResizeCells();
    col_ = fixedCols_;
    row_ = fixedRows_;
}

bool TStringGrid::HasOption(TGridOption option) const
{
    return (options_ & Bit(option)) != 0;
}

void TStringGrid::SetColCount(int count)
{
    colCount_ = count;
    ResizeCells();
}

void TStringGrid::SetRowCount(int count)
{
    rowCount_ = count;
    ResizeCells();
}

void TStringGrid::SetFixedCols(int count)
{
    fixedCols_ = count;
    col_ = fixedCols_;
}

void TStringGrid::SetFixedRows(int count)
{
    fixedRows_ = count;
    row_ = fixedRows_;
}

void TStringGrid::SetDefaultColWidth(int width)
{
    defaultColWidth_ = width;
    update();
}

void TStringGrid::SetDefaultRowHeight(int height)
{
    defaultRowHeight_ = height;
    std::fill(rowHeights_.begin(), rowHeights_.end(), defaultRowHeight_);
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
        options_ |= Bit(option);
    update();
}

void TStringGrid::ResizeCells()
{
    rowHeights_.resize(static_cast<std::size_t>(rowCount_), defaultRowHeight_);
    cells_.resize(static_cast<std::size_t>(rowCount_));
    for (auto &row : cells_)
        row.resize(static_cast<std::size_t>(colCount_));
    update();
}

void TStringGrid::CheckIndex(int col, int row) const
{
    if (col < 0 || col >= colCount_ || row < 0 || row >= rowCount_)
        throw std::out_of_range("Grid index out of range");
}

int TStringGrid::RowHeights(int row) const
{
    CheckIndex(0, row);
    return rowHeights_[static_cast<std::size_t>(row)];
}

void TStringGrid::SetRowHeights(int row, int height)
{
    CheckIndex(0, row);
    rowHeights_[static_cast<std::size_t>(row)] = std::max(0, height);
    update();
}

QString TStringGrid::Cells(int col, int row) const
{
    CheckIndex(col, row);
    return cells_[static_cast<std::size_t>(row)][static_cast<std::size_t>(col)];
}

void TStringGrid::SetCells(int col, int row, const QString &text)
{
    CheckIndex(col, row);
    QString &cell = cells_[static_cast<std::size_t>(row)][static_cast<std::size_t>(col)];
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
    return col >= fixedCols_ && col < colCount_ && row >= fixedRows_ && row < rowCount_;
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
    if (tellingPending_ || !hasFocus() || !QAccessible::isActive())
        return;
    tellingPending_ = true;
    QMetaObject::invokeMethod(this, &TStringGrid::TellAccessibility, Qt::QueuedConnection);
}

void TStringGrid::TellAccessibility()
{
    tellingPending_ = false;
    const QString announcement = std::exchange(announcement_, QString());
    QAccessibleInterface *grid = hasFocus() ? QAccessible::queryAccessibleInterface(this) : nullptr;
    QAccessibleInterface *cell = grid ? grid->focusChild() : nullptr;
    if (!cell)
        return;
    if (const QAccessible::Id id = QAccessible::uniqueId(cell); id != focusTold_) {
        focusTold_ = id;
        QAccessibleEvent focus(cell, QAccessible::Focus);
        QAccessible::updateAccessibility(&focus);
    }
    if (!announcement.isEmpty())
        AnnounceNotice(*window(), announcement);
}

QRect TStringGrid::FocusMarkRect() const
{
    QRect mark;
    for (int row = fixedRows_; row < rowCount_; ++row)
        mark |= CellRect(col_, row);
    return mark;
}

void TStringGrid::MoveCurrentAndClick(int col, int row)
{
    if (MoveCurrent(col, row))
        Fire(OnClick);
}

QRect TStringGrid::CellRect(int col, int row) const
{
    if (col < 0 || col >= colCount_ || row < 0 || row >= rowCount_)
        return {};
    int top = kBorderWidth;
    for (int r = 0; r < row; ++r) {
        const int height = rowHeights_[static_cast<std::size_t>(r)];
        if (height > 0)
            top += height + kLineWidth;
    }
    const int left = kBorderWidth + col * (defaultColWidth_ + kLineWidth);
    const int height = rowHeights_[static_cast<std::size_t>(row)];
    if (height <= 0)
        return {};
    return {left, top, defaultColWidth_, height};
}

bool TStringGrid::CellAt(QPoint position, int &col, int &row) const
{
    for (int r = 0; r < rowCount_; ++r) {
        for (int c = 0; c < colCount_; ++c) {
            if (CellRect(c, r).contains(position)) {
                col = c;
                row = r;
                return true;
            }
        }
    }
    return false;
}

void TStringGrid::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QPalette &pal = palette();
    painter.fillRect(rect(), pal.color(QPalette::Window));

    // Sunken border, two pixels deep.
    const QRect outer = rect().adjusted(0, 0, -1, -1);
    const QRect inner = outer.adjusted(1, 1, -1, -1);
    painter.setPen(pal.color(QPalette::Mid));
    painter.drawLine(outer.topLeft(), outer.topRight());
    painter.drawLine(outer.topLeft(), outer.bottomLeft());
    painter.setPen(pal.color(QPalette::Light));
    painter.drawLine(outer.bottomLeft(), outer.bottomRight());
    painter.drawLine(outer.topRight(), outer.bottomRight());
    painter.setPen(pal.color(QPalette::Shadow));
    painter.drawLine(inner.topLeft(), inner.topRight());
    painter.drawLine(inner.topLeft(), inner.bottomLeft());
    painter.setPen(pal.color(QPalette::Midlight));
    painter.drawLine(inner.bottomLeft(), inner.bottomRight());
    painter.drawLine(inner.topRight(), inner.bottomRight());

    painter.setClipRect(rect().adjusted(kBorderWidth, kBorderWidth, -kBorderWidth, -kBorderWidth));
    const QColor lineColor = pal.color(QPalette::Dark);
    for (int row = 0; row < rowCount_; ++row) {
        for (int col = 0; col < colCount_; ++col) {
            const QRect cell = CellRect(col, row);
            if (cell.isEmpty())
                continue;
            const bool fixed = row < fixedRows_ || col < fixedCols_;
            painter.fillRect(cell, fixed ? fixedColor_ : color_);
            const bool vertLine = HasOption(fixed ? TGridOption::goFixedVertLine : TGridOption::goVertLine);
            const bool horzLine = HasOption(fixed ? TGridOption::goFixedHorzLine : TGridOption::goHorzLine);
            const QColor gap = pal.color(QPalette::Window);
            painter.fillRect(cell.right() + 1, cell.top(), kLineWidth, cell.height() + kLineWidth, vertLine ? lineColor : gap);
            painter.fillRect(cell.left(), cell.bottom() + 1, cell.width() + kLineWidth, kLineWidth, horzLine ? lineColor : gap);

            painter.setPen(pal.color(QPalette::WindowText));
            painter.drawText(cell.adjusted(kTextInset, kTextInset, 0, 0),
                             Qt::AlignLeft | Qt::AlignAbsolute | Qt::AlignTop | Qt::TextSingleLine,
                             cells_[static_cast<std::size_t>(row)][static_cast<std::size_t>(col)]);
        }
    }
    // A printout shows the window's content, not where the keyboard is.
    if (FocusMarked() && !BeingPrinted(*this))
        DrawFocusMark(painter);
}

void TStringGrid::DrawFocusMark(QPainter &painter) const
{
    const QRect mark = FocusMarkRect();
    if (mark.isEmpty())
        return;
    painter.setPen(QPen(palette().color(QPalette::Highlight), 2));
    painter.setBrush(Qt::NoBrush);
    // Two pixels wide: the column's outermost pixels and the lines around it.
    painter.drawRect(QRectF(mark));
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
    focusTold_ = 0;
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
    SetKeyboardInUse(false);
    int col = 0;
    int row = 0;
    if (event->button() == Qt::LeftButton && CellAt(event->position().toPoint(), col, row) && IsSelectable(col, row)) {
        tracking_ = true;
        MoveCurrent(col, row);
    }
}

void TStringGrid::mouseMoveEvent(QMouseEvent *event)
{
    int col = 0;
    int row = 0;
    if (tracking_ && CellAt(event->position().toPoint(), col, row) && IsSelectable(col, row))
        MoveCurrent(col, row);
}

void TStringGrid::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || !tracking_)
        return;
    tracking_ = false;
    Fire(OnClick);
}

void TStringGrid::keyPressEvent(QKeyEvent *event)
{
    SetKeyboardInUse(true);
    const bool control = event->modifiers() & Qt::ControlModifier;
    int col = col_;
    int row = row_;
    switch (event->key()) {
    case Qt::Key_Left: col = std::max(fixedCols_, col - 1); break;
    case Qt::Key_Right: col = std::min(colCount_ - 1, col + 1); break;
    case Qt::Key_Up: row = std::max(fixedRows_, row - 1); break;
    case Qt::Key_Down: row = std::min(rowCount_ - 1, row + 1); break;
    case Qt::Key_PageUp: row = fixedRows_; break;
    case Qt::Key_PageDown: row = rowCount_ - 1; break;
    case Qt::Key_Home:
        col = fixedCols_;
        if (control)
            row = fixedRows_;
        break;
    case Qt::Key_End:
        col = colCount_ - 1;
        if (control)
            row = rowCount_ - 1;
        break;
    default:
        QWidget::keyPressEvent(event);
        return;
    }
    event->accept();
    MoveCurrentAndClick(col, row);
}
