#include "label.h"

#include "announcer.h"

#include <QEvent>
#include <QFontMetrics>
#include <QMouseEvent>

TLabel::TLabel(QWidget *parent)
    : QLabel(parent)
    , TControl(static_cast<QWidget &>(*this))
{
    setTextFormat(Qt::PlainText);
    // Left means the left side also in right-to-left reading order.
    setAlignment(Qt::AlignLeft | Qt::AlignAbsolute | Qt::AlignTop);
}

void TLabel::SetCaption(const QString &caption)
{
    if (caption == caption_)
        return;
    caption_ = caption;
    ShowCaption();
    DescribeControl();
}

void TLabel::SetDescribedControl(TControl *control)
{
    described_ = control;
    DescribeControl();
}

void TLabel::setVisible(bool visible)
{
    QLabel::setVisible(visible);
    DescribeControl();
}

void TLabel::DescribeControl()
{
    // Told once the event at hand is handled, so that a label hidden and
    // shown again within it (as the field's text is checked anew) says
    // nothing new; Qt tells of every description set, changed or not.
    if (!described_ || describing_)
        return;
    describing_ = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            describing_ = false;
            const QString description = isHidden() ? QString() : caption_;
            if (described_->Widget().accessibleDescription() == description)
                return;
            described_->Widget().setAccessibleDescription(description);
            if (!description.isEmpty())
                AnnounceNotice(*window(), description);
        },
        Qt::QueuedConnection);
}

void TLabel::ShowCaption()
{
    // A label takes its reading order from its text alone; an invisible
    // right-to-left mark in front gives it the window's.
    constexpr QChar kRightToLeftMark(0x200F);
    setText(isRightToLeft() ? kRightToLeftMark + caption_ : caption_);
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
    case TAlignment::taLeftJustify: setAlignment(Qt::AlignLeft | Qt::AlignAbsolute | Qt::AlignTop); break;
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
    else if (event->type() == QEvent::LayoutDirectionChange)
        ShowCaption();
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
