#include "control.h"

#include "dispatch.h"

#include <QApplication>
#include <QPalette>
#include <QWidget>

QColor ColorOf(TColor color)
{
    switch (color) {
    case TColor::clBtnFace: return QApplication::palette().color(QPalette::Button);
    case TColor::clWindowText: return QApplication::palette().color(QPalette::WindowText);
    case TColor::clSilver: return {0xC0, 0xC0, 0xC0};
    case TColor::clWhite: return Qt::white;
    }
    return {};
}

TControl::TControl(QWidget &widget)
    : widget_(widget)
{
}

QString TControl::Name() const
{
    return widget_.objectName();
}

void TControl::SetName(const QString &name)
{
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

void TControl::SetFont(const TFont &font)
{
    QFont qfont = widget_.font();
    qfont.setFamily(font.Name);
    qfont.setPixelSize(-font.Height);
    widget_.setFont(qfont);
}

void TControl::Fire(const TNotifyEvent &event)
{
    if (event)
        Dispatch([&] { event(this); });
}
