#include "printpage.h"

#include "printer.h"

#include <QBuffer>
#include <QImage>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QWidget>
#include <QtMath>

using namespace Qt::StringLiterals;

namespace {

// Paper resolution the window's image is drawn at, at least.
constexpr double kImageDpi = 300;

// The window drawn anew at a whole multiple of its screen size, so that each
// screen pixel becomes a square of dots and text is drawn at the finer grid.
QImage WindowImage(QWidget &widget)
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

} // namespace

QByteArray MakePage(QWidget &widget, const PaperGeometry &paper)
{
    const QImage image = WindowImage(widget);

    QByteArray pdf;
    QBuffer buffer(&pdf);
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&buffer);
        writer.setCreator(QString());
        writer.setResolution(kPageDpi);
        const QPageLayout layout(QPageSize(paper.size, QPageSize::Millimeter), QPageLayout::Portrait,
                                 paper.margins, QPageLayout::Millimeter);
        if (!writer.setPageLayout(layout))
            throw EPrinter("Das Papierformat des Druckers kann nicht verwendet werden");
        QPainter painter;
        if (!painter.begin(&writer))
            throw EPrinter("Die Druckseite konnte nicht angelegt werden");
        // Stored as it is drawn, without JPEG's smears around text and lines.
        painter.setRenderHint(QPainter::LosslessImageRendering);
        const QSize size = PrintedSize(widget.size(), kPageDpi, kPageDpi, widget.logicalDpiX(), widget.logicalDpiY());
        painter.drawImage(QRect(QPoint(0, 0), size), image);
        if (!painter.end())
            throw EPrinter("Die Druckseite konnte nicht abgeschlossen werden");
    }
    if (pdf.isEmpty() || !pdf.trimmed().endsWith("%%EOF"))
        throw EPrinter("Die Druckseite ist unvollständig");
    return pdf;
}
