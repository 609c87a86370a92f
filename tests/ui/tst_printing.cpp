/*
 * Prints a window through a CUPS server private to the test run, then checks the page that comes
 * out or, where printing must fail, the message box the user gets. In the printing tests AddQueue
 * makes a default queue that writes a PDF, and PrintAndRead triggers the print, waits for the job
 * to end and turns the PDF back into an image to compare with the window. The failure tests stop,
 * redirect or fill the server and read the report through a ModalCapture created before the click.
 * Server, environment and libcups' server name outlive a single test, so queues are cleared before
 * each one and tests put back what they changed.
 */
#include "modalcapture.h"
#include "printer.h"
#include "testmain.h"
#include "windowfixture.h"

#include <QDir>
#include <QElapsedTimer>
#include <QPrinter>
#include <QPrinterInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <cups/cups.h>

#include <chrono>
#include <functional>
#include <csignal>
#include <thread>

#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// Failure gives only a warning, and the caller gets whatever was printed, error text included,
// because both channels are merged. `mayFail` silences a non-zero exit code but not a program that
// fails to start or runs past 30 seconds.
QString Run(const QString &program, const QStringList &arguments, bool mayFail = false)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    const bool finished = process.waitForFinished(30000);
    const QString output = QString::fromLocal8Bit(process.readAll());
    if (!finished || (process.exitCode() != 0 && !mayFail))
        qWarning("%s %s failed: %s", qPrintable(program), qPrintable(arguments.join(u' ')), qPrintable(output));
    return output;
}

// Mean difference per colour channel, 0 to 255.
double MeanDifference(const QImage &a, const QImage &b)
{
    // `b` is read at `a`'s coordinates, so it must be at least as large as `a`. Two 10x10 images
    // that differ in one pixel, black against white, give 765 / 300 = 2.55.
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
            // In a grey pixel red and blue are equal, so it cannot count; the margin of 80 also
            // leaves out faint tints at smoothed edges. Red 48 with blue 198 counts, since 198 >
            // 128. Green is not looked at.
            count += qBlue(pixel) > qRed(pixel) + 80 ? 1 : 0;
        }
    return count;
}

// Smallest rectangle around every pixel darker than grey 250, so near-white smoothing at the edges
// is not taken for ink. The lines are read as QRgb, which needs an image of 32 bits per pixel. A
// blank image gives a null rectangle.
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
    // A skip here skips the whole class. CUPS_SERVER is needed as well as the folder, because
    // libcups and the command line tools take the server's address from it; without it they would
    // talk to the machine's own print system.
    void initTestCase()
    {
        cupsDir_ = qEnvironmentVariable("DIPSWITCH_TEST_CUPS_DIR");
        if (cupsDir_.isEmpty() || qEnvironmentVariableIsEmpty("CUPS_SERVER"))
            QSKIP("needs the private CUPS server that tests/run starts");
    }

    // Runs before each data row too. noDefaultPrinterIsReported needs a server without queues, and
    // the rows of usersOwnPrinterComesFirst use the same two queue names again while expecting job
    // counts that start from zero.
    void init() { RemoveAllQueues(); }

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
        // The page was scaled up for the printer and back down to screen size, which blurs edges,
        // so the images are compared by their mean difference and not pixel by pixel.
        const double difference = MeanDifference(page.window, window->grab().toImage());
        QVERIFY2(difference < 8, qPrintable(u"mean difference %1"_s.arg(difference)));
    }

    // The printout shows the window as it is: error label and new captions.
    void printsCurrentState()
    {
        const QString output = AddQueue(u"pdf"_s);
        WindowFixture window;
        // Taken before the language and the text change, as the counterpart that the printout must
        // not look like.
        const QImage before = window->grab().toImage();
        QTest::mouseClick(window->Button4, Qt::LeftButton);
        window->Edit2->SetText(u"12x"_s);
        QVERIFY(window->Label3->Visible());
        const QImage shown = window->grab().toImage();
        const Page page = PrintAndRead(window, output);

        for (const QRect &area : {window->Label3->geometry(), window->Label2->geometry().united(
                                                                  QRect(15, 100, 202, 20))}) {
            // Blur keeps the printout from matching `shown` exactly, so it has to be more than
            // three times closer to it than to `before`. Differences of 4 and 13 pass; 4 and 12 do
            // not.
            const double toShown = MeanDifference(page.window.copy(area), shown.copy(area));
            const double toBefore = MeanDifference(page.window.copy(area), before.copy(area));
            QVERIFY2(toShown * 3 < toBefore, qPrintable(u"%1 against %2"_s.arg(toShown).arg(toBefore)));
        }
    }

    void noDefaultPrinterIsReported()
    {
        WindowFixture window;
        window->Edit2->SetText(u"33"_s);
        // This button switches the window to English, yet the report expected below is German: its
        // text does not follow the language chosen in the window.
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
        // The failed print must leave no trace in the window, down to the last pixel.
        QCOMPARE(window->grab().toImage(), before);

        // Once a default printer is there, the same window prints.
        const QString output = AddQueue(u"later"_s);
        const Page page = PrintAndRead(window, output);
        QCOMPARE(page.pageCount, 1);
    }

    // The printer a user chose for themselves comes before the print
    // server's default, as in every CUPS program: LPDEST, then PRINTER
    // (but for its placeholder "lp"), then their own lpoptions.
    void usersOwnPrinterComesFirst_data()
    {
        QTest::addColumn<QByteArray>("lpdest");
        QTest::addColumn<QByteArray>("printer");
        QTest::addColumn<QByteArray>("lpoptions"); // the user's file
        QTest::addColumn<QString>("printedOn");    // empty: not printed, reported
        QTest::newRow("none chosen") << QByteArray() << QByteArray() << QByteArray() << u"server"_s;
        QTest::newRow("LPDEST") << QByteArray("mine") << QByteArray() << QByteArray() << u"mine"_s;
        QTest::newRow("PRINTER") << QByteArray() << QByteArray("mine") << QByteArray() << u"mine"_s;
        QTest::newRow("LPDEST before PRINTER") << QByteArray("mine") << QByteArray("server") << QByteArray()
                                               << u"mine"_s;
        QTest::newRow("PRINTER=lp chooses none") << QByteArray() << QByteArray("lp") << QByteArray() << u"server"_s;
        // The Dest line names a printer without choosing it, and the part after the slash in
        // "mine/draft" is an instance that does not belong to the queue name. The next row writes
        // "Default" with a capital, so the keyword has to be found in either case.
        QTest::newRow("lpoptions")
            << QByteArray() << QByteArray()
            << QByteArray("# set by lpoptions -d\nDest server sides=one-sided\ndefault mine/draft media=A4\n")
            << u"mine"_s;
        QTest::newRow("PRINTER before lpoptions") << QByteArray() << QByteArray("server")
                                                  << QByteArray("Default mine\n") << u"server"_s;
        // A chosen printer that does not exist is reported; the print must not fall back to the
        // server's default.
        QTest::newRow("chosen, but not there") << QByteArray("gone") << QByteArray() << QByteArray() << QString();
    }

    void usersOwnPrinterComesFirst()
    {
        QFETCH(QByteArray, lpdest);
        QFETCH(QByteArray, printer);
        QFETCH(QByteArray, lpoptions);
        QFETCH(QString, printedOn);
        AddQueue(u"mine"_s);
        AddQueue(u"server"_s); // the server's default, added last
        // A home folder of its own keeps the lpoptions of whoever runs the tests out of the
        // result.
        QTemporaryDir home;
        QVERIFY(QDir(home.path()).mkdir(u".cups"_s));
        QFile file(home.filePath(u".cups/lpoptions"_s));
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(lpoptions) == lpoptions.size());
        file.close();
        const QByteArray realHome = qgetenv("HOME");
        qputenv("HOME", home.path().toLocal8Bit());
        // An empty value in the data means the variable is not set at all, which is not the same
        // as set to nothing.
        lpdest.isEmpty() ? qunsetenv("LPDEST") : qputenv("LPDEST", lpdest);
        printer.isEmpty() ? qunsetenv("PRINTER") : qputenv("PRINTER", printer);
        WindowFixture window;
        ModalCapture capture;
        QTest::mouseClick(window->SpeedButton1, Qt::LeftButton);
        // The environment is put back right after the click, before the first check, because a
        // failing check returns at once and would leave the changed values to the tests that
        // follow.
        qputenv("HOME", realHome);
        qunsetenv("LPDEST");
        qunsetenv("PRINTER");
        if (printedOn.isEmpty()) {
            QVERIFY(capture.Seen());
            QCOMPARE(capture.Text(), u"Zur Zeit ist kein Standard-Drucker gewählt."_s);
        } else {
            QVERIFY2(!capture.Seen(), qPrintable(capture.Text()));
            QTRY_COMPARE_WITH_TIMEOUT(CompletedJobs(printedOn), 1, 30000);
        }
        // The sum over both queues shows that the job did not also go to the other printer, and
        // that a reported failure printed nowhere.
        QCOMPARE(CompletedJobs(u"mine"_s) + CompletedJobs(u"server"_s), printedOn.isEmpty() ? 0 : 1);
    }

    // The keyboard's mark on the grid is for the screen only, printed by a
    // click or by the print key, which leaves the keyboard where it was.
    void focusMarkIsNotPrinted_data()
    {
        QTest::addColumn<bool>("byKey");
        QTest::newRow("click") << false;
        QTest::newRow("Ctrl+P") << true;
    }

    void focusMarkIsNotPrinted()
    {
        QFETCH(bool, byKey);
        const QString output = AddQueue(u"marked"_s);
        WindowFixture window;
        QTest::keyClick(window->Edit2, Qt::Key_Tab);
        QTest::keyClick(window->Button1, Qt::Key_Tab);
        QTRY_VERIFY(window->StringGrid1->FocusMarked());
        const QRect grid = window->StringGrid1->geometry();
        // Shows that the mark can be detected on screen; without this, finding none on the page
        // further down would prove nothing.
        QVERIFY(FocusColoured(window->grab().toImage().copy(grid)) > 50);
        const Page page = PrintAndRead(window, output, [&] {
            if (byKey)
                QTest::keyClick(window->StringGrid1, Qt::Key_P, Qt::ControlModifier);
            else
                QTest::mouseClick(window->SpeedButton1, Qt::LeftButton);
        });
        QCOMPARE(page.pageCount, 1);
        // The grid's screen geometry fits the page because PrintAndRead has scaled the printed
        // window back to screen pixels.
        QCOMPARE(FocusColoured(page.window.copy(grid)), 0);
        QVERIFY(window->StringGrid1->FocusMarked()); // printing leaves it on screen
    }

    // Ctrl+P in the address field prints the window, types nothing, and
    // leaves the keyboard in the field.
    void printKeyFromTheField()
    {
        const QString output = AddQueue(u"keyed"_s);
        WindowFixture window;
        QTest::keyClicks(window->Edit2, u"517"_s);
        const Page page = PrintAndRead(window, output, [&] {
            QTest::keyClick(window->Edit2, Qt::Key_P, Qt::ControlModifier);
        });
        QTRY_COMPARE(CompletedJobs(u"keyed"_s), 1); // the server files the job a moment after its output
        QCOMPARE(page.pageCount, 1);
        const double difference = MeanDifference(page.window, window->grab().toImage());
        QVERIFY2(difference < 8, qPrintable(u"mean difference %1"_s.arg(difference)));
        QCOMPARE(window->Edit2->Text(), u"517"_s);
        QVERIFY(window->Edit2->hasFocus());
    }

    // No name was given for the job, so its document carries none either,
    // not even the name of the file the page was rendered to.
    void jobCarriesNoDocumentName()
    {
        const QString output = AddQueue(u"unnamed"_s);
        WindowFixture window;
        QCOMPARE(PrintAndRead(window, output).pageCount, 1);
        // The server's spool keeps a control file, named with a leading c, for each job, and the
        // job's attributes are stored in it under their plain names.
        const QStringList controlFiles = QDir(cupsDir_ + u"/spool"_s).entryList({u"c*"_s}, QDir::Files);
        QVERIFY(!controlFiles.isEmpty());
        for (const QString &name : controlFiles) {
            QFile control(cupsDir_ + u"/spool/"_s + name);
            QVERIFY(control.open(QIODevice::ReadOnly));
            const QByteArray attributes = control.readAll();
            // An attribute expected in every job proves that the file was read and holds names in
            // plain text, so that the absence checked next means something.
            QVERIFY(attributes.contains("job-originating-user-name"));
            QVERIFY2(!attributes.contains("document-name"), qPrintable(name));
        }
    }

    void refusedJobIsReported()
    {
        const QString output = AddQueue(u"closed"_s);
        // The queue stays in place as the default and only stops taking jobs, so the look-up of
        // the printer succeeds and the refusal comes at the submission.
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

    // A print server that stops answering, before the printer is known or
    // once the page is on its way, costs the window a bounded wait and one
    // clear report; clicks given meanwhile print nothing more, and no job
    // is left behind.
    void stoppedServerIsReportedInTime_data()
    {
        QTest::addColumn<int>("stalledOperation"); // 0: the server stops before the print
        QTest::addColumn<QString>("report");
        QTest::newRow("at the look-up") << 0
                                        << u"Das Drucksystem hat auf die Frage nach dem Standard-Drucker nicht innerhalb von 8 Sekunden geantwortet. Die Seite wurde nicht gedruckt."_s;
        QTest::newRow("at the submission")
            << int(IPP_OP_PRINT_JOB)
            << u"Das Drucksystem hat auf den Druckauftrag nicht innerhalb von 8 Sekunden geantwortet. Die Seite wird möglicherweise trotzdem gedruckt."_s;
    }

    // For the look-up, cupsd itself is halted with SIGSTOP before the click. For the submission,
    // the test talks to the server through the cups-stall helper, which is told the operation to
    // hang at. Both must end in one report after the 8 seconds that its text names.
    void stoppedServerIsReportedInTime()
    {
        QFETCH(int, stalledOperation);
        QFETCH(QString, report);
        const QString output = AddQueue(u"hung"_s);
        WindowFixture window;
        window->Edit2->SetText(u"5"_s);

        const pid_t cupsd = CupsdPid();
        // CupsdPid gives 0 when the pid file cannot be read, and kill with 0 would signal the
        // test's own process group, so the test must end here in that case.
        QVERIFY(cupsd > 0);
        QProcess stall;
        const QString stallSocket = QDir(cupsDir_).filePath(u"stall.sock"_s);
        if (stalledOperation) {
            // A marker left over from an earlier run would satisfy the later check that the
            // submission was what hung.
            QFile::remove(stallSocket);
            QFile::remove(stallSocket + u".stalled"_s);
            stall.start(QFINDTESTDATA("cups-stall"), {stallSocket, qEnvironmentVariable("CUPS_SERVER"),
                                                       QString::number(cupsd), QString::number(stalledOperation)});
            // The helper's first output is the sign to go on; only then is libcups pointed at its
            // socket.
            QVERIFY(stall.waitForReadyRead(10000));
            cupsSetServer(stallSocket.toLocal8Bit().constData());
        } else {
            ::kill(cupsd, SIGSTOP);
        }

        // Two more clicks on the printer while the window waits: they reach
        // the window's queue as a user's clicks do, from outside.
        const QPointF at(5, 5);
        const QPointF global = window->SpeedButton1->mapToGlobal(at);
        // The position is worked out beforehand on the main thread, since widgets may not be
        // touched from another one. The thread itself only calls postEvent, which is thread-safe
        // and takes over the new events.
        std::thread impatientUser([button = window->SpeedButton1, at, global] {
            std::this_thread::sleep_for(std::chrono::seconds(1)); // well inside the wait
            for (int click = 0; click < 2; ++click) {
                QCoreApplication::postEvent(button, new QMouseEvent(QEvent::MouseButtonPress, at, global, Qt::LeftButton,
                                                                    Qt::LeftButton, Qt::NoModifier));
                QCoreApplication::postEvent(button, new QMouseEvent(QEvent::MouseButtonRelease, at, global,
                                                                    Qt::LeftButton, Qt::NoButton, Qt::NoModifier));
            }
        });
        QElapsedTimer clock;
        clock.start();
        {
            ModalCapture capture;
            QTest::mouseClick(window->SpeedButton1, Qt::LeftButton);
            QVERIFY(capture.Seen());
            QCOMPARE(capture.Text(), report);
            QCOMPARE(capture.Icon(), QMessageBox::Critical);
        }
        const qint64 waited = clock.elapsed();
        // After the join both clicks have surely been posted, so processing events under a second
        // capture delivers any still waiting and would show a second report.
        impatientUser.join();
        {
            ModalCapture another;
            QCoreApplication::processEvents();
            QVERIFY2(!another.Seen(), "a click given while waiting printed again");
        }
        if (stalledOperation) {
            QVERIFY(QFile::exists(stallSocket + u".stalled"_s)); // it was the submission that hung
            // A null name makes libcups go back to its default, here the address in CUPS_SERVER.
            cupsSetServer(nullptr);
            stall.kill();
            stall.waitForFinished();
        } else {
            ::kill(cupsd, SIGCONT);
        }
        // 8 seconds of waiting plus 2 seconds of slack for a busy machine.
        QVERIFY2(waited <= 10000, qPrintable(u"the report came after %1 ms"_s.arg(waited)));

        // The window answers at once, and the server holds no job of it.
        window->Edit2->SetText(u"6"_s);
        QCOMPARE(window.ShownAddress(), 6);
        QTRY_COMPARE(JobsPending(), QString());
        QCOMPARE(CompletedJobs(u"hung"_s), 0);
        QVERIFY(!QFile::exists(output));
    }

    // While the print system keeps the window waiting, the window lives on
    // (its timers run every half second as they do otherwise) under the wait
    // cursor, which goes before the report comes.
    void waitingLivesUnderTheWaitCursor()
    {
        AddQueue(u"slow"_s);
        WindowFixture window;
        const pid_t cupsd = CupsdPid();
        QVERIFY(cupsd > 0);
        QList<Qt::CursorShape> shapes; // one per tick
        QTimer tick;
        connect(&tick, &QTimer::timeout, this, [&shapes] {
            const QCursor *cursor = QGuiApplication::overrideCursor();
            // The arrow stands for a tick without any override cursor.
            shapes << (cursor ? cursor->shape() : Qt::ArrowCursor);
        });
        ::kill(cupsd, SIGSTOP);
        tick.start(500);
        {
            ModalCapture capture;
            QTest::mouseClick(window->SpeedButton1, Qt::LeftButton);
            QVERIFY(capture.Seen());
        }
        tick.stop();
        ::kill(cupsd, SIGCONT);
        // 8 seconds at one tick every 500 ms make 16 ticks; two may be lost to delays at either
        // end. A window that blocked while waiting would collect hardly any.
        QVERIFY2(shapes.count(Qt::WaitCursor) >= 14, qPrintable(u"%1 ticks in 8 s, %2 under the wait cursor"_s
                                                                   .arg(shapes.size()).arg(shapes.count(Qt::WaitCursor))));
        // Ticks without the wait cursor are allowed only after the last one with it, that is, once
        // the report is up. The cursor must neither come late nor flicker.
        QVERIFY(!shapes.contains(Qt::ArrowCursor) || shapes.lastIndexOf(Qt::WaitCursor) < shapes.indexOf(Qt::ArrowCursor));
        QCOMPARE(QGuiApplication::overrideCursor(), nullptr);
    }

    // What cannot reach the server, or what the server will not take, is
    // reported with the print system's own reason, and leaves no job.
    void unreachableServerIsReported_data()
    {
        // Connecting to a path that does not exist gives ENOENT; a socket file that nobody listens
        // on gives ECONNREFUSED.
        QTest::addColumn<bool>("socketLeftBehind");
        QTest::addColumn<int>("reason");
        QTest::newRow("no socket") << false << ENOENT;
        QTest::newRow("server gone, socket left") << true << ECONNREFUSED;
    }

    void unreachableServerIsReported()
    {
        QFETCH(bool, socketLeftBehind);
        QFETCH(int, reason);
        AddQueue(u"elsewhere"_s);
        const QString socketPath = QDir(cupsDir_).filePath(u"gone.sock"_s);
        QFile::remove(socketPath);
        if (socketLeftBehind) { // as a killed server leaves it
            const int socket = ::socket(AF_UNIX, SOCK_STREAM, 0);
            sockaddr_un address{};
            address.sun_family = AF_UNIX;
            qstrncpy(address.sun_path, socketPath.toLocal8Bit().constData(), sizeof address.sun_path);
            // Binding creates the socket file and closing does not remove it. As listen is never
            // called, a later connection is refused.
            QCOMPARE(::bind(socket, reinterpret_cast<const sockaddr *>(&address), sizeof address), 0);
            ::close(socket);
        }
        WindowFixture window;
        // This changes the server for libcups inside the test only. The lpstat started by
        // CompletedJobs is a separate process that reads CUPS_SERVER, so it still asks the real
        // server.
        cupsSetServer(socketPath.toLocal8Bit().constData());
        ModalCapture capture;
        QTest::mouseClick(window->SpeedButton1, Qt::LeftButton);
        cupsSetServer(nullptr);
        QFile::remove(socketPath);
        QVERIFY(capture.Seen());
        QCOMPARE(capture.Text(), u"Das Drucksystem ist nicht erreichbar (%1): %2."_s.arg(
                                     socketPath, QString::fromLocal8Bit(strerror(reason))));
        QCOMPARE(CompletedJobs(u"elsewhere"_s), 0);
    }

    void refusalKeepsItsReason()
    {
        AddQueue(u"closed"_s);
        Run(u"cupsreject"_s, {u"closed"_s});
        WindowFixture window;
        ModalCapture capture;
        QTest::mouseClick(window->SpeedButton1, Qt::LeftButton);
        QVERIFY(capture.Seen());
        // The server's reason is passed on in its own English words inside the German sentence. It
        // already ends with a full stop, and the report must not add a second one.
        QCOMPARE(capture.Text(),
                 u"Der Drucker closed hat den Druckauftrag nicht angenommen: Destination \"closed\" is not accepting jobs."_s);
    }

    // A spool without room takes no half page: the job is refused with the
    // server's reason, and nothing is queued.
    void fullSpoolIsReported()
    {
        if (geteuid() != 0)
            QSKIP("filling the print server's spool takes a small file system, which only root can mount");
        const QString output = AddQueue(u"full"_s);
        const QString spool = QDir(cupsDir_).filePath(u"spool"_s);
        // Four blocks of 4096 bytes in all. The mount hides the real spool folder, so owner group
        // and mode are set to let the lp group pass through the new one.
        const QByteArray options = "size=16k,mode=0710,gid=" + QByteArray::number(LpGroup());
        QVERIFY2(mount("tmpfs", spool.toLocal8Bit().constData(), "tmpfs", 0, options.constData()) == 0,
                 strerror(errno));
        {
            QFile filler(spool + u"/filler"_s);
            QVERIFY(filler.open(QIODevice::WriteOnly));
            // QFile buffers what it writes, so a full file system may show only at the flush; both
            // results end the loop. The block around it closes the file, as an open one would keep
            // the unmounting below from working.
            while (filler.write(QByteArray(4096, 'x')) > 0 && filler.flush()) {
            }
        }
        WindowFixture window;
        ModalCapture capture;
        QTest::mouseClick(window->SpeedButton1, Qt::LeftButton);
        QFile::remove(spool + u"/filler"_s);
        // Filler and mount go before the first check, since a failing check would return and leave
        // the tiny spool in place for later tests.
        umount(spool.toLocal8Bit().constData());
        QVERIFY(capture.Seen());
        const QString prefix = u"Der Drucker full hat den Druckauftrag nicht angenommen: "_s;
        // The reason must be a real one: not a status text that speaks of success, and longer than
        // a lone full stop after the prefix.
        QVERIFY2(capture.Text().startsWith(prefix) && !capture.Text().contains(u"successful"_s)
                     && capture.Text().size() > prefix.size() + 1,
                 qPrintable(capture.Text()));
        QCOMPARE(JobsPending(), QString());
        QCOMPARE(CompletedJobs(u"full"_s), 0);
        QVERIFY(!QFile::exists(output));
    }

    // The page is made in memory: a temporary folder that is not there
    // cannot spoil it.
    void pageNeedsNoTemporaryFolder()
    {
        const QString output = AddQueue(u"notemp"_s);
        WindowFixture window;
        window->Edit2->SetText(u"517"_s);
        const Page page = PrintAndRead(window, output, [&] {
            // TMPDIR is changed only around the click, so that the tools which read the page back
            // run with the usual value. If it was not set before, it is removed again.
            const QByteArray temporary = qgetenv("TMPDIR");
            qputenv("TMPDIR", QDir(cupsDir_).filePath(u"no-such-folder"_s).toLocal8Bit());
            QTest::mouseClick(window->SpeedButton1, Qt::LeftButton);
            temporary.isNull() ? qunsetenv("TMPDIR") : qputenv("TMPDIR", temporary);
        });
        QCOMPARE(page.pageCount, 1);
        const double difference = MeanDifference(page.window, window->grab().toImage());
        QVERIFY2(difference < 8, qPrintable(u"mean difference %1"_s.arg(difference)));
    }

private:
    struct Page
    {
        // Stays 0 when nothing was printed, so a comparison with 1 fails in the test that asked
        // for the page.
        int pageCount = 0;
        QRect ink;      // where anything is printed, in printer dots
        QRect expected; // printable area's top left, size by the formula
        QImage window;  // the printed window scaled back to screen pixels
    };

    // Prints by a click on the printer, or as `print` does, and reads the page back.
    Page PrintAndRead(WindowFixture &window, const QString &output, const std::function<void()> &print = {})
    {
        Page page;
        if (print)
            print();
        else
            QTest::mouseClick(window->SpeedButton1, Qt::LeftButton);
        // The file can exist while the server is still writing it; only when no job is pending as
        // well is the PDF complete.
        if (!QTest::qWaitFor([&] { return QFile::exists(output) && JobsPending().isEmpty(); }, 30000)) {
            qWarning("no printout in %s", qPrintable(output));
            return page;
        }

        // Asks the default printer for its resolution and margins, so the queue printed to must
        // still be the default here.
        QPrinter printer(QPrinterInfo::defaultPrinter(), QPrinter::HighResolution);
        const int dpi = printer.logicalDpiX();
        const QPoint origin = printer.pageLayout().paintRectPixels(dpi).topLeft();
        page.expected = QRect(origin, PrintedSize(window->size(), dpi, printer.logicalDpiY(),
                                                  window->logicalDpiX(), window->logicalDpiY()));

        const QString info = Run(u"pdfinfo"_s, {output});
        // From a line such as "Pages:   1" this takes the rest of the line after the label, giving
        // 1. Output without that label gives 0.
        page.pageCount = info.section(u"Pages:"_s, 1).section(u'\n', 0, 0).trimmed().toInt();

        // Only the corner that holds the window, with a white rim around it.
        const QRect region = QRect(QPoint(0, 0), page.expected.bottomRight() + QPoint(40, 40));
        const QString prefix = QDir(cupsDir_).filePath(u"out/rendered"_s);
        // Rendering at the printer's resolution makes one pixel equal one printer dot, so `ink`
        // and `expected` share the same units. With -singlefile the name gets only ".png" and no
        // page number.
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
        // The counter gives each queue a file of its own, such as pdf-1.pdf and then pdf-2.pdf, so
        // an old printout cannot be mistaken for the new one.
        const QString output = QDir(cupsDir_).filePath(u"out/%1-%2.pdf"_s.arg(name).arg(++queues_));
        Run(u"lpadmin"_s, {u"-p"_s, name, u"-E"_s, u"-v"_s, u"file://"_s + output, u"-P"_s,
                           u"/usr/share/ppd/cupsfilters/Generic-PDF_Printer-PDF.ppd"_s});
        // Makes this queue the server's default; when several are added, the last one wins.
        Run(u"lpadmin"_s, {u"-d"_s, name});
        return output;
    }

    void RemoveAllQueues()
    {
        // lpstat fails when there are no printers, which is normal here. A line such as "printer
        // pdf is idle." gives the name as its second word, which relies on lpstat's English
        // wording.
        const QStringList lines = Run(u"lpstat"_s, {u"-p"_s}, true).split(u'\n', Qt::SkipEmptyParts);
        for (const QString &line : lines)
            if (line.startsWith(u"printer "))
                Run(u"lpadmin"_s, {u"-x"_s, line.section(u' ', 1, 1)});
    }

    // Covers all queues. Returning the text and not a flag lets a failed comparison show which
    // jobs are left.
    QString JobsPending() { return Run(u"lpstat"_s, {u"-W"_s, u"not-completed"_s, u"-o"_s}).trimmed(); }

    int CompletedJobs(const QString &queue)
    {
        // lpstat prints one line per job, so the lines are counted.
        return int(Run(u"lpstat"_s, {u"-W"_s, u"completed"_s, u"-o"_s, queue}).split(u'\n', Qt::SkipEmptyParts).size());
    }

    pid_t CupsdPid() const
    {
        QFile file(cupsDir_ + u"/cupsd.pid"_s);
        return file.open(QIODevice::ReadOnly) ? pid_t(file.readAll().trimmed().toInt()) : 0;
    }

    static int LpGroup()
    {
        // The group id is the third field: "lp:x:7:" gives 7.
        return Run(u"getent"_s, {u"group"_s, u"lp"_s}).section(u':', 2, 2).toInt();
    }

    QString cupsDir_;
    // Never reset between tests, which keeps the output names unique over the whole run.
    int queues_ = 0;
};

DIPSWITCH_TEST_MAIN(TestPrinting)
#include "tst_printing.moc"
