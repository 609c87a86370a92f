#include "printimage.h"

#include "printsystem.h"

#include <QImage>
#include <QWidget>
#include <QtMath>

namespace {

// Paper resolution the window's image is drawn at, at least.
constexpr double kImageDpi = 300;

} // namespace

// The window drawn anew at a whole multiple of its screen size, so that each
// screen pixel becomes a square of dots and text is drawn at the finer grid.
QImage PrintImage(QWidget &widget)
{
    const int screenDpi = qMax(1, qMin(widget.logicalDpiX(), widget.logicalDpiY()));
    const int factor = qMax(1, qCeil(kImageDpi / screenDpi));
    QImage image(widget.size() * factor, QImage::Format_RGB32);
    if (image.isNull())
        throw EPrinter("Für das Druckbild ist nicht genug Speicher frei");
    image.setDevicePixelRatio(factor);
    image.fill(widget.palette().window().color());
    widget.render(&image, QPoint(), QRegion(), QWidget::DrawWindowBackground | QWidget::DrawChildren);
    return image;
}
