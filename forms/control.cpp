/*
 * Holds what the form's controls share: colours, pictures, fonts, the printing mark and the
 * TControl base. TControl keeps a reference to its widget and forwards to it, so name, bounds,
 * visibility and font live in the widget alone. Events pass through Fire, which hands a bound
 * handler to Dispatch.
 */
#include "control.h"

#include "dispatch.h"
#include "platform.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QIcon>
#include <QImageReader>
#include <QPalette>
#include <QWidget>

QColor ColorOf(TColor color)
{
    switch (color) {
    case TColor::clBtnFace: return QApplication::palette().color(QPalette::Button);
    case TColor::clSilver: return {0xC0, 0xC0, 0xC0};
    case TColor::clWhite: return Qt::white;
    }
    return {};
}

QImage ResourceImage(const QString &path, const char *format)
{
    if (!QFile::exists(path))
        return {};
    QImageReader reader(path, format);
    // The format is taken as given, so a picture in another format fails to read and comes back
    // null.
    reader.setAutoDetectImageFormat(false);
    return reader.read();
}

QIcon IconWithSizes(const QImage &picture)
{
    // The application's icon and the window's are the same picture: the
    // other sizes are read once at start, not for each.
    static const QList<QImage> otherSizes = [] {
        QList<QImage> images;
        const QDir sizes(QStringLiteral(":/icons/sizes"));
        for (const QString &name : sizes.entryList(QDir::Files))
            images << ResourceImage(sizes.filePath(name), "PNG");
        return images;
    }();
    QIcon icon(QPixmap::fromImage(picture));
    // Leaves out pictures that could not be read and the size the main picture already provides.
    for (const QImage &size : otherSizes)
        if (!size.isNull() && size.size() != picture.size())
            icon.addPixmap(QPixmap::fromImage(size));
    return icon;
}

namespace {

constexpr char kPrintingProperty[] = "dipswitchPrinting";

} // namespace

PrintingScope::PrintingScope(QWidget &window)
    : window_(window)
{
    window_.setProperty(kPrintingProperty, true);
}

PrintingScope::~PrintingScope()
{
    // Setting an invalid value removes the property, after which BeingPrinted reads false.
    window_.setProperty(kPrintingProperty, QVariant());
}

bool BeingPrinted(const QWidget &control)
{
    // The mark is looked up on the control's top-level window, so PrintingScope has to be given
    // that window.
    return control.window()->property(kPrintingProperty).toBool();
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
    // Asks whether the control itself is hidden, so one that is to appear with its form counts as
    // visible before the form is shown.
    return !widget_.isHidden();
}

void TControl::SetVisible(bool visible)
{
    // A shown control of a hidden form appears with its form.
    widget_.setVisible(visible);
}

QFont ToQFont(const TFont &font, QFont base)
{
    base.setFamily(FontFamily(font.Name));
    // Heights are negative by design: -13 gives 13 pixels.
    base.setPixelSize(-font.Height);
    return base;
}

void TControl::SetFont(const TFont &font)
{
    widget_.setFont(ToQFont(font, widget_.font()));
}

void TControl::SetAccessibleName(const QString &name)
{
    widget_.setAccessibleName(name);
}

void TControl::Fire(const TNotifyEvent &event)
{
    // An event without a handler does nothing; a bound one receives this control as its sender.
    if (event)
        Dispatch([&] { event(this); });
}
