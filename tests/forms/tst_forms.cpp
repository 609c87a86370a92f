#include "application.h"
#include "dialogs.h"
#include "edit.h"
#include "form.h"
#include "label.h"
#include "modalcapture.h"
#include "testmain.h"

#include <QTemporaryDir>

using namespace Qt::StringLiterals;

namespace {

// A form with one edit field and a few handlers, built from a layout the test writes.
class ProbeForm : public TForm
{
public:
    explicit ProbeForm(const QString &layout)
        : TForm(layout)
    {
        Publish(u"Edit1"_s, Edit1);
        Publish(u"Changed"_s, &ProbeForm::Changed);
        Publish(u"KeyPressed"_s, &ProbeForm::KeyPressed);
    }

    TEdit *Edit1 = nullptr;
    int changes = 0;

    void Changed(TObject *) { ++changes; }
    void KeyPressed(TObject *, QChar &) {}
};

} // namespace

class TestForms : public QObject
{
    Q_OBJECT

private Q_SLOTS:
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
        QVERIFY((capture.FrameGeometry().center() - screenCentre).manhattanLength() <= 4);
    }

    void escapingErrorIsReported()
    {
        ModalCapture capture;
        bool after = false;
        Application->Dispatch([] { throw std::runtime_error("Kein Papier"); });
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
        Application->Dispatch([&] {
            trace << u"outer"_s;
            Application->Dispatch([&] {
                trace << u"inner"_s;
                throw std::runtime_error("innen");
            });
            trace << u"outer continued"_s;
        });
        QCOMPARE(trace, (QStringList{u"outer"_s, u"inner"_s}));
        QVERIFY(capture.Seen());
        QCOMPARE(capture.Text(), u"innen."_s);

        // The next event is outermost again.
        ModalCapture second;
        Application->Dispatch([] { throw std::runtime_error("wieder"); });
        QVERIFY(second.Seen());
    }

    void layoutBindsByName()
    {
        ProbeForm form(WriteLayout(u"\"OnChange\": \"Changed\", \"OnKeyPress\": \"KeyPressed\""_s));
        form.Create();
        QVERIFY(form.Edit1);
        QCOMPARE(form.Edit1->geometry(), QRect(5, 6, 70, 20));
        QCOMPARE(form.Edit1->Text(), u"abc"_s);
        QCOMPARE(form.changes, 0); // properties set while loading fire nothing
        form.Edit1->SetText(u"x"_s);
        QCOMPARE(form.changes, 1);
        QCOMPARE(form.ClientWidth(), 100);
        QCOMPARE(form.Caption(), u"Probe"_s);
    }

    void layoutErrors_data()
    {
        QTest::addColumn<QString>("edit");
        QTest::addColumn<QString>("message");
        QTest::newRow("unknown handler") << u"\"OnChange\": \"Edit1Change\""_s << u"Edit1Change"_s;
        QTest::newRow("wrong signature") << u"\"OnKeyPress\": \"Changed\""_s << u"OnKeyPress"_s;
        QTest::newRow("unknown event") << u"\"OnDragDrop\": \"Changed\""_s << u"OnDragDrop"_s;
        QTest::newRow("unknown property") << u"\"Colour\": \"clSilver\""_s << u"Colour"_s;
        QTest::newRow("unknown class") << u"\"Class\": \"TMemo\""_s << u"TMemo"_s;
        QTest::newRow("control without field") << u"\"Name\": \"Edit9\""_s << u"Edit9"_s;
    }

    void layoutErrors()
    {
        QFETCH(QString, edit);
        QFETCH(QString, message);
        ProbeForm form(WriteLayout(edit));
        try {
            form.Create();
            QFAIL("the layout was accepted");
        } catch (const ELayoutError &error) {
            QVERIFY2(QString::fromUtf8(error.what()).contains(message), error.what());
        }
    }

private:
    // A one-control layout; `extra` is added to the control's entry and may
    // override its Class or Name (the last key wins in JSON).
    QString WriteLayout(const QString &extra)
    {
        const QString path = dir_.filePath(u"layout%1.json"_s.arg(++layouts_));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            qFatal("cannot write a layout");
        file.write(uR"({"Caption": "Probe", "ClientWidth": 100, "ClientHeight": 50, "Controls": [
            {"Class": "TEdit", "Name": "Edit1", "Left": 5, "Top": 6, "Width": 70, "Height": 20, "Text": "abc", %1}
        ]})"_s.arg(extra).toUtf8());
        return path;
    }

    QTemporaryDir dir_;
    int layouts_ = 0;
};

DIPSWITCH_TEST_MAIN(TestForms)
#include "tst_forms.moc"
