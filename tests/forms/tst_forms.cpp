/*
 * Checks what surrounds the controls: the program's title, message boxes, the reporting of errors
 * that escape a handler, the building of a form and the size of a printout. The text rules and the
 * print size are plain functions tested from tables of input and expected result. Message boxes
 * are observed through a ModalCapture, which has to exist before the call that opens the box and
 * is questioned after that call has returned. ProbeForm writes its events to a trace, from which
 * the order of construction is read.
 */
#include "application.h"
#include "apptitle.h"
#include "dialogs.h"
#include "dispatch.h"
#include "edit.h"
#include "form.h"
#include "modalcapture.h"
#include "printer.h"
#include "testmain.h"

using namespace Qt::StringLiterals;

namespace {

// A form with one edit field, built in code the way the window is.
class ProbeForm : public TForm
{
public:
    // Null until SetupLayout() has run. That happens in Create(), since a base class constructor
    // cannot reach the override.
    TEdit *Edit1 = nullptr;
    QStringList trace;

    void FormCreate(TObject *) { trace << u"create "_s + Edit1->Text(); }
    void Edit1Change(TObject *) { trace << u"change "_s + Edit1->Text(); }

protected:
    void SetupLayout() override
    {
        SetCaption(u"Probe"_s);
        SetClientWidth(100);
        SetClientHeight(50);
        SetBorderStyle(TBorderStyle::bsSingle);
        Edit1 = Add<TEdit>(u"Edit1"_s, 5, 6, 70, 20);
        Edit1->SetText(u"abc"_s);
        Edit1->SetTabOrder(0);
        OnCreate = Bind(&ProbeForm::FormCreate);
        // Hooked up after the text is set, so that "abc" is not traced as a change.
        Edit1->OnChange = Bind(&ProbeForm::Edit1Change);
    }
};

} // namespace

class TestForms : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The title is the file name up to its first dot, with the first letter kept as it is and the
    // rest in lower case: DIPSWITCH.EXE gives Dipswitch, dIPSwitch gives dipswitch. A name that
    // begins with a dot leaves nothing.
    void title_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("title");
        QTest::newRow("capitals with extension") << u"C:/Programme/DIPSWITCH.EXE"_s << u"Dipswitch"_s;
        QTest::newRow("plain Linux name") << u"/usr/bin/dipswitch"_s << u"dipswitch"_s;
        QTest::newRow("first dot cuts") << u"/opt/Dip.Switch.Tool"_s << u"Dip"_s;
        QTest::newRow("mixed case") << u"/x/dIPSwitch"_s << u"dipswitch"_s;
        QTest::newRow("non-ASCII") << u"/x/ÄRGER.bin"_s << u"Ärger"_s;
        QTest::newRow("leading dot") << u"/x/.hidden"_s << QString();
    }

    void title()
    {
        QFETCH(QString, path);
        QFETCH(QString, title);
        QCOMPARE(ApplicationTitleFromPath(path), title);
    }

    // A full stop is added when the last character sorts after the full stop itself, as letters,
    // digits and the slash do. Comma, blank and exclamation mark sort before it and stay as they
    // are, and an empty text stays empty.
    void errorReportText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("report");
        QTest::newRow("letter") << u"Zur Zeit ist kein Standard-Drucker gewählt"_s
                                << u"Zur Zeit ist kein Standard-Drucker gewählt."_s;
        QTest::newRow("digit") << u"Fehler 42"_s << u"Fehler 42."_s;
        QTest::newRow("full stop") << u"Fertig."_s << u"Fertig."_s;
        QTest::newRow("exclamation mark") << u"Halt!"_s << u"Halt!"_s;
        QTest::newRow("blank") << u"Halt "_s << u"Halt "_s;
        QTest::newRow("slash sorts after dot") << u"a/"_s << u"a/."_s;
        QTest::newRow("comma sorts before dot") << u"a,"_s << u"a,"_s;
        QTest::newRow("empty") << QString() << QString();
    }

    void errorReportText()
    {
        QFETCH(QString, text);
        QFETCH(QString, report);
        QCOMPARE(ErrorReportText(text), report);
    }

    void messageBox()
    {
        ModalCapture capture;
        ShowMessage(u"Hallo"_s);
        QVERIFY(capture.Seen());
        QCOMPARE(capture.Title(), Application->Title());
        QCOMPARE(capture.Title(), u"tst_forms"_s);
        QCOMPARE(capture.Text(), u"Hallo"_s);
        QCOMPARE(capture.Icon(), QMessageBox::NoIcon);
        QCOMPARE(capture.Buttons(), QStringList{u"OK"_s});
        QVERIFY(capture.ApplicationModal());
        const QPoint screenCentre = QGuiApplication::primaryScreen()->availableGeometry().center();
        // Allows 4 pixels of deviation, horizontal and vertical added together: 2 and 2 pass, 3
        // and 2 do not.
        QVERIFY((capture.FrameGeometry().center() - screenCentre).manhattanLength() <= 4);
    }

    void escapingErrorIsReported()
    {
        ModalCapture capture;
        bool after = false;
        Dispatch([] { throw std::runtime_error("Kein Papier"); });
        // Reached only if Dispatch() keeps the exception to itself; one that got through would end
        // the test function here.
        after = true;
        QVERIFY(capture.Seen());
        QCOMPARE(capture.Text(), u"Kein Papier."_s);
        QCOMPARE(capture.Icon(), QMessageBox::Critical);
        QCOMPARE(capture.Title(), Application->Title());
        QVERIFY(after);
    }

    // An error in a nested handler ends the handler that caused it too, and
    // is reported once, as the event loop would report it.
    void nestedErrorEndsOuterHandler()
    {
        ModalCapture capture;
        QStringList trace;
        Dispatch([&] {
            trace << u"outer"_s;
            Dispatch([&] {
                trace << u"inner"_s;
                throw std::runtime_error("innen");
            });
            trace << u"outer continued"_s;
        });
        // The inner Dispatch() passes its error on instead of returning, so "outer continued" is
        // missing.
        QCOMPARE(trace, (QStringList{u"outer"_s, u"inner"_s}));
        QVERIFY(capture.Seen());
        QCOMPARE(capture.Text(), u"innen."_s);

        // The next event is outermost again.
        ModalCapture second;
        // Had the failed nesting left Dispatch() believing it was still inside another call, this
        // error would be passed on and not shown.
        Dispatch([] { throw std::runtime_error("wieder"); });
        QVERIFY(second.Seen());
    }

    // The controls exist with their settings before anything fires, and the
    // construction handler runs once they do.
    void formIsBuiltBeforeItsHandlersRun()
    {
        ProbeForm form;
        form.Create();
        QCOMPARE(form.trace, QStringList{u"create abc"_s});
        QCOMPARE(form.FindControl(u"Edit1"_s), static_cast<TControl *>(form.Edit1));
        QCOMPARE(form.Edit1->geometry(), QRect(5, 6, 70, 20));
        QCOMPARE(form.size(), QSize(100, 50));
        // A maximum equal to the size means that the form cannot be enlarged.
        QCOMPARE(form.maximumSize(), QSize(100, 50));
        QCOMPARE(form.Caption(), u"Probe"_s);
        form.Edit1->SetText(u"x"_s);
        QCOMPARE(form.trace.last(), u"change x"_s);
    }

    // The printout is as large as the window on a screen of its resolution.
    void printedSize_data()
    {
        QTest::addColumn<QSize>("pixels");
        QTest::addColumn<QSize>("printerDpi");
        QTest::addColumn<int>("screenDpi");
        QTest::addColumn<QSize>("dots");
        // Each side is pixels times printer dpi divided by screen dpi, rounded to the nearest dot:
        // 368 * 600 / 96 is 2300, and 250 * 600 / 96 is 1562.5, which becomes 1563. At 300 dpi the
        // height is 781.25 and becomes 781.
        QTest::newRow("600 dpi") << QSize(368, 250) << QSize(600, 600) << 96 << QSize(2300, 1563);
        QTest::newRow("300 dpi rounds down") << QSize(368, 250) << QSize(300, 300) << 96 << QSize(1150, 781);
        QTest::newRow("72 dpi rounds half up") << QSize(368, 250) << QSize(72, 72) << 96 << QSize(276, 188);
        QTest::newRow("same resolution") << QSize(368, 250) << QSize(96, 96) << 96 << QSize(368, 250);
        // Width and height use their own printer resolution: 368 * 600 / 120 is 1840, 250 * 300 /
        // 120 is 625.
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
};

// The moc output is included after this because the Q_OBJECT class is defined in a source file and
// not in a header.
DIPSWITCH_TEST_MAIN(TestForms)
#include "tst_forms.moc"
