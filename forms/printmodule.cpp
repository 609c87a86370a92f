// The print module: Qt Print Support and CUPS, loaded on the first print so
// that starting the program never pays for them.
#include "printer.h"

#include <QFile>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QTemporaryDir>
#include <QWidget>

#include <cups/cups.h>

using namespace Qt::StringLiterals;

namespace {

[[noreturn]] void Refused(const QString &printerName)
{
    throw EPrinter(u"Der Drucker %1 hat den Druckauftrag nicht angenommen: %2"_s
                       .arg(printerName, QString::fromUtf8(cupsLastErrorString()))
                       .toStdString());
}

// Qt's own CUPS submission does not say whether the job was taken, so the
// page is rendered to a file with the printer's settings and handed to CUPS
// here, where a refusal can be reported. The job and its one document go
// without a name: none was given, and the spool file's name is not one.
void Submit(const QPrinter &printer, const QString &printerName, const QString &pagePath)
{
    QFile page(pagePath);
    if (!page.open(QIODevice::ReadOnly))
        throw EPrinter("Der Druckauftrag konnte nicht gelesen werden");
    const QByteArray data = page.readAll();

    const QByteArray destination = printerName.section(u'/', 0, 0).toLocal8Bit();
    const QByteArray media = printer.pageLayout().pageSize().key().toLatin1();
    cups_option_t *options = nullptr;
    int optionCount = 0;
    if (!media.isEmpty())
        optionCount = cupsAddOption("media", media.constData(), optionCount, &options);
    const int job = cupsCreateJob(CUPS_HTTP_DEFAULT, destination.constData(), "", optionCount, options);
    if (job == 0) {
        cupsFreeOptions(optionCount, options);
        Refused(printerName);
    }
    bool sent = cupsStartDocument(CUPS_HTTP_DEFAULT, destination.constData(), job, nullptr, CUPS_FORMAT_AUTO, 1)
                == HTTP_STATUS_CONTINUE;
    sent = sent && cupsWriteRequestData(CUPS_HTTP_DEFAULT, data.constData(), size_t(data.size())) == HTTP_STATUS_CONTINUE;
    // Finishing ends the request whatever happened, and says whether it was taken.
    sent = cupsFinishDocument(CUPS_HTTP_DEFAULT, destination.constData()) == IPP_STATUS_OK && sent;
    cupsFreeOptions(optionCount, options);
    if (!sent) {
        cupsCancelJob2(CUPS_HTTP_DEFAULT, destination.constData(), job, 0);
        Refused(printerName);
    }
}

void PrintPage(QWidget &widget)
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
    const QSize size = PrintedSize(widget.size(), printer.logicalDpiX(), printer.logicalDpiY(), widget.logicalDpiX(),
                                   widget.logicalDpiY());
    // Drawn at the printer's resolution rather than stretched from screen
    // pixels, so text and lines stay sharp on paper.
    painter.scale(double(size.width()) / widget.width(), double(size.height()) / widget.height());
    widget.render(&painter, QPoint(), QRegion(), QWidget::DrawWindowBackground | QWidget::DrawChildren);
    if (!painter.end())
        throw EPrinter("Der Druckauftrag konnte nicht abgeschlossen werden");

    Submit(printer, info.printerName(), pagePath);
}

} // namespace

extern "C" Q_DECL_EXPORT void dipswitchPrintWidget(QWidget *widget, QString *error)
{
    // Nothing escapes the module; an empty error means the page was taken.
    try {
        PrintPage(*widget);
        return;
    } catch (const std::exception &failure) {
        *error = QString::fromUtf8(failure.what());
    } catch (...) {
    }
    if (error->isEmpty())
        *error = u"Der Druckauftrag ist fehlgeschlagen"_s;
}
