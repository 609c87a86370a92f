/*
 * Draws the widget into an image first, then places it on a one-page PDF written through a buffer
 * into a byte array. A page that fails a check throws EPrinter instead of being returned.
 */
#include "printpage.h"

#include "printimage.h"
#include "printsystem.h"

#include <QBuffer>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QWidget>

using namespace Qt::StringLiterals;

QByteArray MakePage(QWidget &widget, const PaperGeometry &paper)
{
    const QImage image = PrintImage(widget);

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
        // Declared after the writer, so a throw below destroys it while its device still exists.
        QPainter painter;
        if (!painter.begin(&writer))
            throw EPrinter("Die Druckseite konnte nicht angelegt werden");
        // Stored as it is drawn, without JPEG's smears around text and lines.
        painter.setRenderHint(QPainter::LosslessImageRendering);
        // At 96 dpi a 480-pixel width becomes 480 * 1200 / 96 = 6000 dots, five inches, however
        // many pixels the image holds.
        const QSize size = PrintedSize(widget.size(), kPageDpi, kPageDpi, widget.logicalDpiX(), widget.logicalDpiY());
        painter.drawImage(QRect(QPoint(0, 0), size), image);
        if (!painter.end())
            throw EPrinter("Die Druckseite konnte nicht abgeschlossen werden");
    }
    // A complete PDF ends with this marker, apart from a line break.
    if (pdf.isEmpty() || !pdf.trimmed().endsWith("%%EOF"))
        throw EPrinter("Die Druckseite ist unvollständig");
    return pdf;
}
