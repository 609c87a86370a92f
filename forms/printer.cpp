#include "printer.h"

#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QTemporaryDir>
#include <QWidget>

#include <cups/cups.h>

using namespace Qt::StringLiterals;

namespace {

int Scaled(int pixels, int printerDpi, int screenDpi)
{
    return qRound(double(pixels) * printerDpi / screenDpi);
}

// Qt's own CUPS submission does not say whether the job was taken, so the
// page is rendered to a file with the printer's settings and handed to CUPS
// here, where a refusal can be reported.
void Submit(const QPrinter &printer, const QString &printerName, const QString &pagePath)
{
    const QByteArray destination = printerName.section(u'/', 0, 0).toLocal8Bit();
    const QByteArray media = printer.pageLayout().pageSize().key().toLatin1();
    cups_option_t *options = nullptr;
    int optionCount = 0;
    if (!media.isEmpty())
        optionCount = cupsAddOption("media", media.constData(), optionCount, &options);
    const int job = cupsPrintFile2(CUPS_HTTP_DEFAULT, destination.constData(), pagePath.toLocal8Bit().constData(),
                                   "", optionCount, options);
    cupsFreeOptions(optionCount, options);
    if (job == 0) {
        throw EPrinter(u"Der Drucker %1 hat den Druckauftrag nicht angenommen: %2"_s
                           .arg(printerName, QString::fromUtf8(cupsLastErrorString()))
                           .toStdString());
    }
}

} // namespace

QSize PrintedSize(QSize pixels, int printerDpiX, int printerDpiY, int screenDpiX, int screenDpiY)
{
    return {Scaled(pixels.width(), printerDpiX, screenDpiX), Scaled(pixels.height(), printerDpiY, screenDpiY)};
}

void PrintWidget(QWidget &widget)
{
    const QPrinterInfo info = QPrinterInfo::defaultPrinter();
    if (info.isNull())
        throw EPrinter("Zur Zeit ist kein Standard-Drucker gewählt");

    QPrinter printer(info, QPrinter::HighResolution);
    if (!printer.isValid())
        throw EPrinter("Der gewählte Drucker ist ungültig");
    QTemporaryDir folder;
    if (!folder.isValid())
        throw EPrinter("Der Druckauftrag konnte nicht angelegt werden");
    // No ".pdf" suffix: the printer keeps its own engine, paper and resolution.
    const QString pagePath = folder.filePath(u"page"_s);
    printer.setOutputFileName(pagePath);
    printer.setDocName(QString());
    printer.setFullPage(false);

    QPainter painter;
    if (!painter.begin(&printer))
        throw EPrinter("Der Druckauftrag konnte nicht gestartet werden");
    const QSize size = PrintedSize(widget.size(), printer.logicalDpiX(), printer.logicalDpiY(),
                                   widget.logicalDpiX(), widget.logicalDpiY());
    // Drawn at the printer's resolution rather than stretched from screen
    // pixels, so text and lines stay sharp on paper.
    painter.scale(double(size.width()) / widget.width(), double(size.height()) / widget.height());
    widget.render(&painter, QPoint(), QRegion(), QWidget::DrawWindowBackground | QWidget::DrawChildren);
    if (!painter.end())
        throw EPrinter("Der Druckauftrag konnte nicht abgeschlossen werden");

    Submit(printer, info.printerName(), pagePath);
}
