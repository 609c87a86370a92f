// What one print costs the window before the page leaves for the print
// server: the time the window is blocked making the page, the peak memory it
// adds, and the size of the job. The page as it is made now is measured
// against the page made the earlier way (the window drawn through a
// high-resolution printer into a PDF file), each run in a fresh process,
// alternating, so that both start from the same memory.
//   bench_print [PAIRS]          the table
//   bench_print --page FILE      writes the page as the program makes it
//   bench_print --server [PAIRS] the whole print on the default printer of
//                                CUPS_SERVER, click to job taken, against
//                                the same page sent by libcups' own job calls
#include "application.h"
#include "printer.h"
#include "printpage.h"
#include "windowfixture.h"

#include <QElapsedTimer>
#include <QFile>
#include <QPainter>
#include <QPrinter>
#include <QProcess>
#include <QTemporaryDir>

#include <cups/cups.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

long PeakKiB()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0)
            return std::stol(line.substr(6));
    return 0;
}

// A4 with the rim a PDF printer's description gives.
const PaperGeometry kPaper{QSizeF(210, 297), QMarginsF(6.35, 6.35, 6.35, 6.35)};

QByteArray EarlierPage(QWidget &widget)
{
    QTemporaryDir folder;
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(folder.filePath(u"page.pdf"_s));
    printer.setPageLayout(QPageLayout(QPageSize(kPaper.size, QPageSize::Millimeter), QPageLayout::Portrait,
                                      kPaper.margins, QPageLayout::Millimeter));
    QPainter painter(&printer);
    const QSize size = PrintedSize(widget.size(), printer.logicalDpiX(), printer.logicalDpiY(), widget.logicalDpiX(),
                                   widget.logicalDpiY());
    painter.scale(double(size.width()) / widget.width(), double(size.height()) / widget.height());
    widget.render(&painter, QPoint(), QRegion(), QWidget::DrawWindowBackground | QWidget::DrawChildren);
    painter.end();
    QFile file(folder.filePath(u"page.pdf"_s));
    file.open(QIODevice::ReadOnly);
    return file.readAll();
}

struct Sample
{
    double millis = 0;
    double addedMiB = 0;
    double jobKiB = 0;
};

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

Sample RunOnce(const QString &self, const QString &way)
{
    QProcess child;
    child.start(self, {u"--one"_s, way});
    child.waitForFinished(60000);
    Sample sample;
    if (std::sscanf(child.readAllStandardOutput().constData(), "%lf %lf %lf", &sample.millis, &sample.addedMiB,
                    &sample.jobKiB) != 3)
        std::fprintf(stderr, "bench_print: the %s run failed\n", qPrintable(way));
    return sample;
}

// The page the program makes, printed the way libcups offers for a file:
// what a print costs at the least.
bool PrintWithLibcups(QWidget &widget)
{
    cups_dest_t *destination = cupsGetNamedDest(CUPS_HTTP_DEFAULT, nullptr, nullptr);
    if (!destination)
        return false;
    QTemporaryDir folder;
    QFile file(folder.filePath(u"page.pdf"_s));
    const bool written = file.open(QIODevice::WriteOnly) && file.write(MakePage(widget, kPaper)) > 0;
    file.close();
    const int job = written ? cupsPrintFile2(CUPS_HTTP_DEFAULT, destination->name,
                                             file.fileName().toLocal8Bit().constData(), "", 0, nullptr)
                            : 0;
    cupsFreeDests(1, destination);
    return job > 0;
}

int MeasureWholePrints(int pairs)
{
    WindowFixture window;
    window->Edit2->SetText(u"517"_s);
    window->repaint();
    std::vector<double> time[2];
    for (int pair = 0; pair < pairs; ++pair) {
        for (int way = 0; way < 2; ++way) {
            QElapsedTimer timer;
            timer.start();
            bool printed = true;
            if (way == 0) {
                printed = PrintWithLibcups(*window.get());
            } else {
                try {
                    PrintWidget(*window.get());
                } catch (const std::exception &failure) {
                    std::fprintf(stderr, "bench_print: %s\n", failure.what());
                    printed = false;
                }
            }
            if (!printed)
                return 1;
            time[way].push_back(double(timer.nsecsElapsed()) / 1e6);
        }
    }
    std::printf("medians of %d alternating pairs, one page each, address 517, window blocked until the job is taken:\n",
                pairs);
    std::printf("  libcups' own job calls, the same page   %7.1f ms\n", Median(time[0]));
    std::printf("  the program's print                     %7.1f ms  (first print %.1f ms)\n", Median(time[1]),
                time[1].front());
    std::printf("  ratio program/libcups: %.2f\n", Median(time[1]) / Median(time[0]));
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    TApplication application(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();

    if (arguments.size() == 3 && arguments[1] == u"--one"_s) {
        Application->Initialize();
        WindowFixture window;
        window->Edit2->SetText(u"517"_s);
        window->repaint();
        const long before = PeakKiB();
        QElapsedTimer timer;
        timer.start();
        const QByteArray page = arguments[2] == u"earlier"_s ? EarlierPage(*window.get()) : MakePage(*window.get(), kPaper);
        const double millis = double(timer.nsecsElapsed()) / 1e6;
        std::printf("%.2f %.2f %.1f\n", millis, double(PeakKiB() - before) / 1024, double(page.size()) / 1024);
        return 0;
    }
    if (arguments.size() == 3 && arguments[1] == u"--page"_s) {
        Application->Initialize();
        WindowFixture window;
        window->Edit2->SetText(u"517"_s);
        QFile file(arguments[2]);
        return file.open(QIODevice::WriteOnly) && file.write(MakePage(*window.get(), kPaper)) > 0 ? 0 : 1;
    }

    if (arguments.size() >= 2 && arguments[1] == u"--server"_s) {
        Application->Initialize();
        return MeasureWholePrints(arguments.size() > 2 ? std::max(1, arguments[2].toInt()) : 9);
    }

    const int pairs = arguments.size() > 1 ? std::max(1, arguments[1].toInt()) : 9;
    std::vector<double> time[2], memory[2], job[2];
    for (int pair = 0; pair < pairs; ++pair) {
        for (int way = 0; way < 2; ++way) {
            const Sample sample = RunOnce(arguments[0], way == 0 ? u"earlier"_s : u"now"_s);
            time[way].push_back(sample.millis);
            memory[way].push_back(sample.addedMiB);
            job[way].push_back(sample.jobKiB);
        }
    }
    std::printf("medians of %d alternating pairs, one page each, address 517:\n", pairs);
    std::printf("  %-44s %10s %12s %9s\n", "", "blocked", "peak added", "job");
    const char *names[2] = {"earlier: 1200 dpi through the printer, JPEG", "now: 300+ dpi image in memory, lossless"};
    for (int way = 0; way < 2; ++way)
        std::printf("  %-44s %7.1f ms %9.1f MB %6.0f kB\n", names[way], Median(time[way]), Median(memory[way]),
                    Median(job[way]));
    std::printf("  ratio now/earlier: time %.2f, memory %.2f, job %.2f\n", Median(time[1]) / Median(time[0]),
                Median(memory[1]) / std::max(0.01, Median(memory[0])), Median(job[1]) / Median(job[0]));
    return 0;
}
