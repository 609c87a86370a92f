#include "label.h"

#include <QEvent>
#include <QFontMetrics>
#include <QMouseEvent>

TLabel::TLabel(QWidget *parent)
    : QLabel(parent)
    , TControl(static_cast<QWidget &>(*this))
{
    setTextFormat(Qt::PlainText);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
}

void TLabel::SetCaption(const QString &caption)
{
    if (caption == text())
        return;
    setText(caption);
    AdjustBounds();
}

void TLabel::SetAutoSize(bool autoSize)
{
    autoSize_ = autoSize;
    AdjustBounds();
}

void TLabel::SetAlignment(TAlignment alignment)
{
    switch (alignment) {
    case TAlignment::taLeftJustify: setAlignment(Qt::AlignLeft | Qt::AlignTop); break;
    case TAlignment::taCenter: setAlignment(Qt::AlignHCenter | Qt::AlignTop); break;
    }
}

void TLabel::AdjustBounds()
{
    if (!autoSize_)
        return;
    const QFontMetrics metrics(font());
    resize(metrics.horizontalAdvance(text()), metrics.height());
}

void TLabel::changeEvent(QEvent *event)
{
    QLabel::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        AdjustBounds();
}

void TLabel::enterEvent(QEnterEvent *event)
{
    QLabel::enterEvent(event);
    // A clickable notice says so under the pointer.
    if (OnClick)
        setCursor(Qt::PointingHandCursor);
    else
        unsetCursor();
}

void TLabel::mouseReleaseEvent(QMouseEvent *event)
{
    QLabel::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        Fire(OnClick);
}
