/*
 * Clicks Label4 and checks the message box it brings up: a single line of text, one OK button, no
 * icon, and the address field left at 0.
 */
#include "modalcapture.h"
#include "testmain.h"
#include "windowfixture.h"

using namespace Qt::StringLiterals;

class TestCommands : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void creditMessage()
    {
        WindowFixture window;
        // Set up before the click, so it is ready when the box opens.
        ModalCapture capture;
        QTest::mouseClick(window->Label4, Qt::LeftButton);
        QVERIFY(capture.Seen());
        QVERIFY(capture.Text().contains(u"2026"_s));
        QVERIFY(!capture.Text().contains(u'\n'));
        QCOMPARE(capture.Icon(), QMessageBox::NoIcon);
        QCOMPARE(capture.Buttons(), QStringList{u"OK"_s});
        QCOMPARE(capture.Title(), Application->Title());
        QCOMPARE(window->Edit2->Text(), u"0"_s);
    }
};

DIPSWITCH_TEST_MAIN(TestCommands)
#include "tst_commands.moc"
