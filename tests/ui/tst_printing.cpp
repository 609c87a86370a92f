#include "modalcapture.h"
#include "printer.h"
#include "testmain.h"
#include "windowfixture.h"

#include <QDir>
#include <QPrinter>
#include <QPrinterInfo>
#include <QProcess>

using namespace Qt::StringLiterals;

namespace {

QString Run(const QString &program, const QStringList &arguments, bool mayFail = false)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    if (!process.waitForFinished(30000) || (process.exitCode() != 0 && !mayFail))
        qWarning("%s %s failed: %s", qPrintable(program), qPrintable(arguments.join(u' ')),
                 process.readAll().constData());
    return QString::fromLocal8Bit(process.readAll());
}

// Mean difference per colour channel, 0 to 255.
double MeanDifference(const QImage &a, const QImage &b)
{
    const QImage x = a.convertToFormat(QImage::Format_RGB32);
    const QImage y = b.convertToFormat(QImage::Format_RGB32);
    double sum = 0;
    for (int row = 0; row < x.height(); ++row) {
        for (int col = 0; col < x.width(); ++col) {
            const QRgb p = x.pixel(col, row);
            const QRgb q = y.pixel(col, row);
            sum += qAbs(qRed(p) - qRed(q)) + qAbs(qGreen(p) - qGreen(q)) + qAbs(qBlue(p) - qBlue(q));
        }
    }
    return sum / (3.0 * x.width() * x.height());
}

// Pixels of a clearly blue hue, as the focus colour is; the window is grey
// and black otherwise.
int FocusColoured(const QImage &image)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb pixel = image.pixel(x, y);
            count += qBlue(pixel) > qRed(pixel) + 80 ? 1 : 0;
        }
    return count;
}

QRect InkBox(const QImage &image)
{
    QRect box;
    for (int y = 0; y < image.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x)
            if (qGray(line[x]) < 250)
                box |= QRect(x, y, 1, 1);
    }
    return box;
}

} // namespace

// Printing the window through a private CUPS server whose queue writes PDF
// files, read back as pictures.
class TestPrinting : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        cupsDir_ = qEnvironmentVariable("DIPSWITCH_TEST_CUPS_DIR");
        if (cupsDir_.isEmpty() || qEnvironmentVariableIsEmpty("CUPS_SERVER"))
            QSKIP("needs the private CUPS server that tests/scripts/test starts");
    }

    void init() { RemoveAllQueues(); }

    void printedSize_data()
    {
        QTest::addColumn<QSize>("pixels");
        QTest::addColumn<QSize>("printerDpi");
        QTest::addColumn<int>("screenDpi");
        QTest::addColumn<QSize>("dots");
        QTest::newRow("600 dpi") << QSize(368, 250) << QSize(600, 600) << 96 << QSize(2300, 1563);
        QTest::newRow("300 dpi rounds down") << QSize(368, 250) << QSize(300, 300) << 96 << QSize(1150, 781);
        QTest::newRow("72 dpi rounds half up") << QSize(368, 250) << QSize(72, 72) << 96 << QSize(276, 188);
        QTest::newRow("same resolution") << QSize(368, 250) << QSize(96, 96) << 96 << QSize(368, 250);
        QTest::newRow("uneven printer") << QSize(368, 250) << QSize(600, 300) << 120 << QSize(1840, 625);
    }

    void printedSize()
    {
        QFETCH(QSize, pixels);
        QFETCH(QSize, printerDpi);
        QFETCH(int, screenDpi);
        QFETCH(QSize, dots);
        QCOMPARE(PrintedSize(pixels, printerDpi.width(), printerDpi.height(), screenDpi, screenDpi), dots);
    }

    // One job, one page, the window's image at the top left of the printable
    // area at the size of the formula, its pixels those of the window.
    void printsWindowImage()
    {
        const QString output = AddQueue(u"pdf"_s);
        WindowFixture window;
        window->Edit2->SetText(u"517"_s);
        const Page page = PrintAndRead(window, output);

        QCOMPARE(CompletedJobs(u"pdf"_s), 1);
        QCOMPARE(page.pageCount, 1);
        QVERIFY2(qAbs(page.ink.left() - page.expected.left()) <= 1 && qAbs(page.ink.top() - page.expected.top()) <= 1
                     && qAbs(page.ink.width() - page.expected.width()) <= 1
                     && qAbs(page.ink.height() - page.expected.height()) <= 1,
                 qPrintable(u"printed at %1,%2 %3x%4, expected %5,%6 %7x%8"_s.arg(page.ink.left())
                                .arg(page.ink.top()).arg(page.ink.width()).arg(page.ink.height())
                                .arg(page.expected.left()).arg(page.expected.top())
                                .arg(page.expected.width()).arg(page.expected.height())));
        const double difference = MeanDifference(page.window, window->grab().toImage());
        QVERIFY2(difference < 8, qPrintable(u"mean difference %1"_s.arg(difference)));
    }

    // The printout shows the window as it is: error label and new captions.
    void printsCurrentState()
    {
        const QString output = AddQueue(u"pdf"_s);
        WindowFixture window;
        const QImage before = window->grab().toImage();
        QTest::mouseClick(window->Button4, Qt::LeftButton);
        window->Edit2->SetText(u"12x"_s);
        QVERIFY(window->Label3->Visible());
        const QImage shown = window->grab().toImage();
        const Page page = PrintAndRead(window, output);

        for (const QRect &area : {window->Label3->geometry(), window->Label2->geometry().united(
                                                                  QRect(15, 100, 202, 20))}) {
            const double toShown = MeanDifference(page.window.copy(area), shown.copy(area));
            const double toBefore = MeanDifference(page.window.copy(area), before.copy(area));
            QVERIFY2(toShown * 3 < toBefore, qPrintable(u"%1 against %2"_s.arg(toShown).arg(toBefore)));
        }
    }

    void noDefaultPrinterIsReported()
    {
        WindowFixture window;
        window->Edit2->SetText(u"33"_s);
        QTest::mouseClick(window->Button2, Qt::LeftButton);
        const QImage before = window->grab().toImage();
        {
            ModalCapture capture;
            QTest::mouseClick(window->SpeedButton1, Qt::LeftButton);
            QVERIFY(capture.Seen());
            QCOMPARE(capture.Text(), u"Zur Zeit ist kein Standard-Drucker gewählt."_s);
            QCOMPARE(capture.Icon(), QMessageBox::Critical);
            QCOMPARE(capture.Title(), Application->Title());
        }
        QCOMPARE(window->Edit2->Text(), u"33"_s);
        QCOMPARE(window.ShownAddress(), 33);
        QCOMPARE(window->grab().toImage(), before);

        // Once a default printer is there, the same window prints.
        const QString output = AddQueue(u"later"_s);
        const Page page = PrintAndRead(window, output);
        QCOMPARE(page.pageCount, 1);
    }

    // The keyboard's mark on the grid is for the screen only.
    void focusMarkIsNotPrinted()
    {
        const QString output = AddQueue(u"marked"_s);
        WindowFixture window;
        QTest::keyClick(window->Edit2, Qt::Key_Tab);
        QTest::keyClick(window->Button1, Qt::Key_Tab);
        QTRY_VERIFY(window->StringGrid1->FocusMarked());
        const QRect grid = window->StringGrid1->geometry();
        QVERIFY(FocusColoured(window->grab().toImage().copy(grid)) > 50);
        const Page page = PrintAndRead(window, output);
        QCOMPARE(page.pageCount, 1);
        QCOMPARE(FocusColoured(page.window.copy(grid)), 0);
        QVERIFY(window->StringGrid1->FocusMarked()); // printing leaves it on screen
    }

    // No name was given for the job, so its document carries none either,
    // not even the name of the file the page was rendered to.
    void jobCarriesNoDocumentName()
    {
        const QString output = AddQueue(u"unnamed"_s);
        WindowFixture window;
        QCOMPARE(PrintAndRead(window, output).pageCount, 1);
        const QStringList controlFiles = QDir(cupsDir_ + u"/spool"_s).entryList({u"c*"_s}, QDir::Files);
        QVERIFY(!controlFiles.isEmpty());
        for (const QString &name : controlFiles) {
            QFile control(cupsDir_ + u"/spool/"_s + name);
            QVERIFY(control.open(QIODevice::ReadOnly));
            const QByteArray attributes = control.readAll();
            QVERIFY(attributes.contains("job-originating-user-name"));
            QVERIFY2(!attributes.contains("document-name"), qPrintable(name));
        }
    }

    void refusedJobIsReported()
    {
        const QString output = AddQueue(u"closed"_s);
        Run(u"cupsreject"_s, {u"closed"_s});
        WindowFixture window;
        ModalCapture capture;
        QTest::mouseClick(window->SpeedButton1, Qt::LeftButton);
        QVERIFY(capture.Seen());
        QCOMPARE(capture.Icon(), QMessageBox::Critical);
        QVERIFY2(capture.Text().startsWith(u"Der Drucker closed hat den Druckauftrag nicht angenommen: "_s),
                 qPrintable(capture.Text()));
        QVERIFY(capture.Text().endsWith(u'.'));
        QCOMPARE(CompletedJobs(u"closed"_s), 0);
        QVERIFY(!QFile::exists(output));
        QCOMPARE(window->Edit2->Text(), u"0"_s);
    }

private:
    struct Page
    {
        int pageCount = 0;
        QRect ink;      // where anything is printed, in printer dots
        QRect expected; // printable area's top left, size by the formula
        QImage window;  // the printed window scaled back to screen pixels
    };

    Page PrintAndRead(WindowFixture &window, const QString &output)
    {
        Page page;
        QTest::mouseClick(window->SpeedButton1, Qt::LeftButton);
        if (!QTest::qWaitFor([&] { return QFile::exists(output) && JobsPending().isEmpty(); }, 30000)) {
            qWarning("no printout in %s", qPrintable(output));
            return page;
        }

        QPrinter printer(QPrinterInfo::defaultPrinter(), QPrinter::HighResolution);
        const int dpi = printer.logicalDpiX();
        const QPoint origin = printer.pageLayout().paintRectPixels(dpi).topLeft();
        page.expected = QRect(origin, PrintedSize(window->size(), dpi, printer.logicalDpiY(),
                                                  window->logicalDpiX(), window->logicalDpiY()));

        const QString info = Run(u"pdfinfo"_s, {output});
        page.pageCount = info.section(u"Pages:"_s, 1).section(u'\n', 0, 0).trimmed().toInt();

        // Only the corner that holds the window, with a white rim around it.
        const QRect region = QRect(QPoint(0, 0), page.expected.bottomRight() + QPoint(40, 40));
        const QString prefix = QDir(cupsDir_).filePath(u"out/rendered"_s);
        Run(u"pdftoppm"_s, {u"-r"_s, QString::number(dpi), u"-x"_s, u"0"_s, u"-y"_s, u"0"_s,
                            u"-W"_s, QString::number(region.width()), u"-H"_s, QString::number(region.height()),
                            u"-png"_s, u"-singlefile"_s, output, prefix});
        const QImage rendered(prefix + u".png"_s);
        page.ink = InkBox(rendered);
        page.window = rendered.copy(page.expected)
                          .scaled(window->size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                          .convertToFormat(QImage::Format_RGB32);
        return page;
    }

    QString AddQueue(const QString &name)
    {
        const QString output = QDir(cupsDir_).filePath(u"out/%1-%2.pdf"_s.arg(name).arg(++queues_));
        Run(u"lpadmin"_s, {u"-p"_s, name, u"-E"_s, u"-v"_s, u"file://"_s + output, u"-P"_s,
                           u"/usr/share/ppd/cupsfilters/Generic-PDF_Printer-PDF.ppd"_s});
        Run(u"lpadmin"_s, {u"-d"_s, name});
        return output;
    }

    void RemoveAllQueues()
    {
        const QStringList lines = Run(u"lpstat"_s, {u"-p"_s}, true).split(u'\n', Qt::SkipEmptyParts);
        for (const QString &line : lines)
            if (line.startsWith(u"printer "))
                Run(u"lpadmin"_s, {u"-x"_s, line.section(u' ', 1, 1)});
    }

    QString JobsPending() { return Run(u"lpstat"_s, {u"-W"_s, u"not-completed"_s, u"-o"_s}).trimmed(); }

    int CompletedJobs(const QString &queue)
    {
        return int(Run(u"lpstat"_s, {u"-W"_s, u"completed"_s, u"-o"_s, queue}).split(u'\n', Qt::SkipEmptyParts).size());
    }

    QString cupsDir_;
    int queues_ = 0;
};

DIPSWITCH_TEST_MAIN(TestPrinting)
#include "tst_printing.moc"
