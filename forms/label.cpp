#include "label.h"

#include <QFontMetrics>
#include <QJsonValue>
#include <QMouseEvent>

using namespace Qt::StringLiterals;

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

void TLabel::SetProperty(const QString &name, const QJsonValue &value)
{
    if (name == u"AutoSize") {
        autoSize_ = value.toBool();
    } else if (name == u"Alignment") {
        const QString alignment = value.toString();
        if (alignment == u"taCenter")
            setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        else if (alignment == u"taRightJustify")
            setAlignment(Qt::AlignRight | Qt::AlignTop);
        else if (alignment == u"taLeftJustify")
            setAlignment(Qt::AlignLeft | Qt::AlignTop);
        else
            Unknown(u"alignment"_s, alignment);
    } else {
        TControl::SetProperty(name, value);
    }
}

void TLabel::BindEvent(const QString &event, const THandler &handler)
{
    if (event == u"OnClick") {
        OnClick = NotifyHandler(handler, event);
        // A clickable notice says so under the pointer.
        setCursor(Qt::PointingHandCursor);
    } else {
        TControl::BindEvent(event, handler);
    }
}

void TLabel::Loaded()
{
    AdjustBounds();
}

void TLabel::AdjustBounds()
{
    if (!autoSize_)
        return;
    const QFontMetrics metrics(font());
    resize(metrics.horizontalAdvance(text()), metrics.height());
}

void TLabel::mouseReleaseEvent(QMouseEvent *event)
{
    QLabel::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        Fire(OnClick);
}
