#include "control.h"

#include "application.h"

#include <QApplication>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QPalette>
#include <QWidget>

using namespace Qt::StringLiterals;

QColor ColorFromName(const QString &name)
{
    if (name == u"clBtnFace")
        return QApplication::palette().color(QPalette::Button);
    if (name == u"clWindowText")
        return QApplication::palette().color(QPalette::WindowText);
    if (name == u"clSilver")
        return QColor(0xC0, 0xC0, 0xC0);
    if (name == u"clWhite")
        return Qt::white;
    if (name == u"clBlack")
        return Qt::black;
    throw ELayoutError("unknown colour " + name.toStdString());
}

QFont FontFromLayout(QFont base, const QJsonValue &font)
{
    const QJsonObject object = font.toObject();
    for (auto it = object.begin(); it != object.end(); ++it) {
        const QString key = it.key();
        if (key == u"Name") {
            base.setFamily(it->toString());
        } else if (key == u"Height") {
            const int height = it->toInt();
            if (height >= 0)
                throw ELayoutError("font heights are character heights, written negative");
            base.setPixelSize(-height);
        } else if (key == u"Charset") {
            if (it->toString() != u"DEFAULT_CHARSET")
                throw ELayoutError("only the default character set is supported");
        } else if (key == u"Color") {
            if (it->toString() != u"clWindowText")
                throw ELayoutError("fonts use the window-text colour");
        } else if (key == u"Style") {
            const QJsonArray styles = it->toArray();
            for (const QJsonValue &style : styles) {
                const QString name = style.toString();
                if (name == u"fsBold")
                    base.setBold(true);
                else if (name == u"fsItalic")
                    base.setItalic(true);
                else if (name == u"fsUnderline")
                    base.setUnderline(true);
                else
                    throw ELayoutError("unknown font style " + name.toStdString());
            }
        } else {
            throw ELayoutError("unknown font property " + key.toStdString());
        }
    }
    return base;
}

TControl::TControl(QWidget &widget)
    : widget_(widget)
{
}

void TControl::SetName(const QString &name)
{
    name_ = name;
    widget_.setObjectName(name);
}

void TControl::SetBounds(int left, int top, int width, int height)
{
    widget_.setGeometry(left, top, width, height);
}

bool TControl::Visible() const
{
    return !widget_.isHidden();
}

void TControl::SetVisible(bool visible)
{
    // A shown control of a hidden form appears with its form.
    widget_.setVisible(visible);
}

QString TControl::Caption() const
{
    return {};
}

void TControl::SetCaption(const QString &)
{
    Unknown(u"property"_s, u"Caption"_s);
}

void TControl::SetProperty(const QString &name, const QJsonValue &value)
{
    if (name == u"Left")
        widget_.move(value.toInt(), widget_.y());
    else if (name == u"Top")
        widget_.move(widget_.x(), value.toInt());
    else if (name == u"Width")
        widget_.resize(value.toInt(), widget_.height());
    else if (name == u"Height")
        widget_.resize(widget_.width(), value.toInt());
    else if (name == u"Caption" || name == u"Text")
        SetCaption(value.toString());
    else if (name == u"Visible")
        SetVisible(value.toBool());
    else if (name == u"Font")
        widget_.setFont(FontFromLayout(widget_.font(), value));
    else if (name == u"TabOrder")
        tabOrder_ = value.toInt();
    else if (name == u"Hint")
        widget_.setToolTip(value.toString());
    else if (name == u"AccessibleName")
        widget_.setAccessibleName(value.toString());
    else
        Unknown(u"property"_s, name);
}

void TControl::BindEvent(const QString &event, const THandler &)
{
    Unknown(u"event"_s, event);
}

void TControl::EndLoading()
{
    loading_ = false;
    Loaded();
}

void TControl::Fire(const TNotifyEvent &event)
{
    if (event && !loading_)
        Application->Dispatch([&] { event(this); });
}

void TControl::Unknown(const QString &what, const QString &name) const
{
    throw ELayoutError(QStringLiteral("%1 has no %2 %3").arg(name_, what, name).toStdString());
}

TNotifyEvent TControl::NotifyHandler(const THandler &handler, const QString &event)
{
    if (const auto *notify = std::get_if<TNotifyEvent>(&handler))
        return *notify;
    throw ELayoutError("the handler bound to " + event.toStdString() + " takes the wrong arguments");
}
