#include "modalcapture.h"
#include "testmain.h"
#include "windowfixture.h"

#include <QAccessible>
#include <QClipboard>

using namespace Qt::StringLiterals;
using switchbank::kOffRow;
using switchbank::kOnRow;

// Typing addresses, pressing Enter, clicking switches and switching language
// on the real window, driven by simulated keys and mouse clicks.
class TestInteraction : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void opensAtZero()
    {
        WindowFixture window;
        QCOMPARE(window->Edit2->Text(), u"0"_s);
        QCOMPARE(window.ShownAddress(), 0);
        QVERIFY(!window->Label3->Visible());
        QCOMPARE(window->StringGrid1->Row(), 3);
    }

    // Each step is "typed text => field text, address shown, E if the error label shows".
    void typing_data()
    {
        QTest::addColumn<QStringList>("steps");
        QTest::newRow("5, 1, 2, 0") << QStringList{u"5 => 5 5"_s, u"1 => 51 51"_s, u"2 => 512 512"_s,
                                                   u"0 => 1023 1023"_s};
        QTest::newRow("leading blank") << QStringList{u"  =>   0 E"_s, u"1 =>  1 1"_s, u"2 =>  12 12"_s};
        QTest::newRow("trailing blank") << QStringList{u"1 => 1 1"_s, u"2 => 12 12"_s, u"  => 12  12 E"_s};
        QTest::newRow("dollar hex") << QStringList{u"$ => $ 0 E"_s, u"C => $C 12"_s};
        QTest::newRow("negative") << QStringList{u"- => - 0 E"_s, u"7 => -7 0"_s};
        QTest::newRow("0x3FF is not replaced")
            << QStringList{u"0 => 0 0"_s, u"x => 0x 0 E"_s, u"3 => 0x3 3"_s, u"F => 0x3F 63"_s, u"F => 0x3FF 1023"_s};
        QTest::newRow("hex beyond 1023") << QStringList{u"$ => $ 0 E"_s, u"4 => $4 4"_s, u"0 => $40 64"_s,
                                                        u"1 => 1023 1023"_s};
        QTest::newRow("largest 32-bit number typed")
            << QStringList{u"2 => 2 2"_s, u"1 => 21 21"_s, u"4 => 214 214"_s, u"7 => 1023 1023"_s,
                           u"4 => 1023 1023"_s};
        QTest::newRow("smallest 32-bit number")
            << QStringList{u"- => - 0 E"_s, u"2147483648 => -2147483648 0"_s};
        QTest::newRow("one below the smallest")
            << QStringList{u"3 => 3 3"_s, u"- => 3- 3 E"_s};
        // Pasted, so the whole text arrives as one change.
        QTest::newRow("largest 32-bit number pasted") << QStringList{u"paste 2147483647 => 1023 1023"_s};
        QTest::newRow("one above the largest pasted") << QStringList{u"paste 2147483648 => 2147483648 0 E"_s};
        QTest::newRow("hex minus one pasted") << QStringList{u"paste $FFFFFFFF => $FFFFFFFF 0"_s};
        QTest::newRow("nine hex digits pasted") << QStringList{u"paste $100000000 => $100000000 0 E"_s};
        QTest::newRow("eleven digits after sign") << QStringList{u"-21474836480 => -21474836480 0 E"_s};
    }

    void typing()
    {
        QFETCH(QStringList, steps);
        WindowFixture window;
        // Everything is selected at opening: the first key replaces it. An
        // emptied field shows the error, and the switches stay at 0.
        QTest::keyClick(window->Edit2, Qt::Key_Backspace);
        QCOMPARE(window->Edit2->Text(), QString());
        QVERIFY(window->Label3->Visible());

        for (const QString &step : steps) {
            const QStringList parts = step.split(u" => "_s);
            const QStringList expected = parts[1].split(u' ');
            if (parts[0].startsWith(u"paste ")) {
                QGuiApplication::clipboard()->setText(parts[0].mid(6));
                QTest::keyClick(window->Edit2, Qt::Key_V, Qt::ControlModifier);
            } else {
                QTest::keyClicks(window->Edit2, parts[0]);
            }
            const bool error = expected.last() == u"E";
            const QString text = expected.mid(0, expected.size() - (error ? 2 : 1)).join(u' ');
            const int address = expected[expected.size() - (error ? 2 : 1)].toInt();
            QCOMPARE(window->Edit2->Text(), text);
            QCOMPARE(window.ShownAddress(), address);
            QCOMPARE(window->Label3->Visible(), error);
        }
    }

    void enterKey_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("message");
        QTest::addColumn<QString>("finalText");
        QTest::addColumn<int>("finalAddress");
        QTest::newRow("empty") << QString() << true << u"1"_s << 1;
        QTest::newRow("letters") << u"abc"_s << true << u"1"_s << 1;
        QTest::newRow("trailing blank") << u"12 "_s << true << u"1"_s << 1;
        QTest::newRow("good text") << u"42"_s << false << u"42"_s << 42;
        QTest::newRow("negative") << u"-3"_s << false << u"-3"_s << 0;
        QTest::newRow("clamped") << u"2000"_s << false << u"1023"_s << 1023;
    }

    void enterKey()
    {
        QFETCH(QString, text);
        QFETCH(bool, message);
        QFETCH(QString, finalText);
        QFETCH(int, finalAddress);
        WindowFixture window;
        window->Edit2->selectAll();
        if (text.isEmpty())
            QTest::keyClick(window->Edit2, Qt::Key_Delete);
        else
            QTest::keyClicks(window->Edit2, text);

        ModalCapture capture;
        QTest::keyClick(window->Edit2, Qt::Key_Return);
        QCOMPARE(capture.Seen(), message);
        if (message) {
            QCOMPARE(capture.Text(), u"Only integer values from 1 to 1023 !"_s);
            QCOMPARE(capture.Icon(), QMessageBox::NoIcon);
        }
        QCOMPARE(window->Edit2->Text(), finalText);
        QCOMPARE(window.ShownAddress(), finalAddress);
        QVERIFY(!window->Label3->Visible());
    }

    void clickingSwitches()
    {
        WindowFixture window;
        window.ClickCell(2, kOnRow);
        QCOMPARE(window->Edit2->Text(), u"4"_s);
        QCOMPARE(window.ShownAddress(), 4);
        QCOMPARE(window->StringGrid1->Row(), 3);
        window.ClickCell(9, kOnRow);
        QCOMPARE(window->Edit2->Text(), u"516"_s);
        window.ClickCell(2, kOffRow);
        QCOMPARE(window->Edit2->Text(), u"512"_s);
        window.ClickCell(9, kOffRow);
        QCOMPARE(window->Edit2->Text(), u"0"_s);
        QCOMPARE(window.ShownAddress(), 0);
    }

    // A screen reader hears the whole switch bank as one value.
    void switchesAsAccessibleValue()
    {
        WindowFixture window;
        QTest::keyClicks(window->Edit2, u"5"_s);
        QAccessibleInterface *grid = QAccessible::queryAccessibleInterface(window->StringGrid1);
        QVERIFY(grid);
        QCOMPARE(grid->role(), QAccessible::Table);
        QCOMPARE(grid->text(QAccessible::Name), u"DIP-Schalter"_s);
        QCOMPARE(grid->text(QAccessible::Value),
                 u"S1 ON, S2 OFF, S3 ON, S4 OFF, S5 OFF, S6 OFF, S7 OFF, S8 OFF, S9 OFF, S10 OFF"_s);
    }

    void clickOnSwitchAlreadyOnRunsNoChange()
    {
        WindowFixture window;
        window.ClickCell(4, kOnRow);
        int changes = 0;
        const TNotifyEvent change = window->Edit2->OnChange;
        window->Edit2->OnChange = [&](TObject *sender) {
            ++changes;
            change(sender);
        };
        window.ClickCell(4, kOnRow);
        window.ClickCell(7, kOffRow);
        QCOMPARE(changes, 0);
        QCOMPARE(window->Edit2->Text(), u"16"_s);
        window.ClickCell(7, kOnRow);
        QCOMPARE(changes, 1);
    }

    void headerClickDoesNothing()
    {
        WindowFixture window;
        window.ClickCell(3, 0);
        QCOMPARE(window->Edit2->Text(), u"0"_s);
        QCOMPARE(window->StringGrid1->Row(), 3);
        QCOMPARE(window->StringGrid1->Cells(3, 0), u"S4"_s);
    }

    void clickWhileErrorShowsWritesSum()
    {
        WindowFixture window;
        window->Edit2->SetText(u"5"_s);
        window->Edit2->SetText(u"5x"_s);
        QVERIFY(window->Label3->Visible());
        QCOMPARE(window.ShownAddress(), 5);
        window.ClickCell(1, kOnRow);
        QCOMPARE(window->Edit2->Text(), u"7"_s);
        QVERIFY(!window->Label3->Visible());
        QCOMPARE(window.ShownAddress(), 7);
    }

    void keyboardInGrid()
    {
        WindowFixture window;
        window->Edit2->SetText(u"1"_s);
        window->StringGrid1->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(window->StringGrid1->hasFocus());

        QTest::keyClick(window->StringGrid1, Qt::Key_Up); // onto the OFF cell of S1
        QCOMPARE(window->Edit2->Text(), u"0"_s);
        QCOMPARE(window->StringGrid1->Row(), 3);
        QTest::keyClick(window->StringGrid1, Qt::Key_End); // along the parking row: no switch
        QCOMPARE(window->Edit2->Text(), u"0"_s);
        QCOMPARE(window->StringGrid1->Col(), 9);
        QTest::keyClick(window->StringGrid1, Qt::Key_PageUp); // onto the ON cell of S10
        QCOMPARE(window->Edit2->Text(), u"512"_s);
        QCOMPARE(window->StringGrid1->Row(), 3);
    }

    // With the grid parked, a click in the field finds nothing to re-read.
    void clickInFieldKeepsText()
    {
        WindowFixture window;
        window->Edit2->SetText(u"9"_s);
        window->Edit2->SetText(u"9q"_s);
        QTest::mouseClick(window->Edit2, Qt::LeftButton);
        QCOMPARE(window->Edit2->Text(), u"9q"_s);
        QVERIFY(window->Label3->Visible());
        QCOMPARE(window.ShownAddress(), 9);
    }

    void languages_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QStringList>("captions"); // Label1, Label2, Button1
        QTest::addColumn<QKeySequence>("exitKey");
        QTest::newRow("English") << u"Button2"_s
                                 << QStringList{u"DMX Address:"_s, u"DIP Switch Settings"_s, u"E&nd"_s}
                                 << QKeySequence(Qt::ALT | Qt::Key_N);
        QTest::newRow("German") << u"Button3"_s
                                << QStringList{u"DMX-Adresse:"_s, u"DIP-Schalter-Einstellungen:"_s, u"E&nde"_s}
                                << QKeySequence(Qt::ALT | Qt::Key_N);
        QTest::newRow("French") << u"Button4"_s
                                << QStringList{u"Adresse DMX:"_s, u"Réglage Interrupteurs DIP"_s, u"&Quitter"_s}
                                << QKeySequence(Qt::ALT | Qt::Key_Q);
    }

    void languages()
    {
        QFETCH(QString, button);
        QFETCH(QStringList, captions);
        QFETCH(QKeySequence, exitKey);
        WindowFixture window;
        // From another language first, so every caption really changes.
        QTest::mouseClick(button == u"Button4" ? window->Button2 : window->Button4, Qt::LeftButton);
        window->Edit2->SetText(u"3"_s);
        window->Edit2->SetText(u"3!"_s);

        QTest::mouseClick(&window->FindControl(button)->Widget(), Qt::LeftButton);
        QCOMPARE(window->Caption(), u"Velkaro"_s);
        QCOMPARE(window->Label1->Caption(), captions[0]);
        QCOMPARE(window->Label2->Caption(), captions[1]);
        QCOMPARE(window->Button1->Caption(), captions[2]);
        QCOMPARE(QKeySequence::mnemonic(window->Button1->text()), exitKey);

        // Labels size to their new text from where they stand.
        const QFontMetrics metrics(window->Label2->font());
        QCOMPARE(window->Label2->geometry(), QRect(15, 100, metrics.horizontalAdvance(captions[1]), metrics.height()));
        QCOMPARE(window->Label1->pos(), QPoint(15, 20));

        // Address, switches and error label are untouched.
        QCOMPARE(window->Edit2->Text(), u"3!"_s);
        QVERIFY(window->Label3->Visible());
        QCOMPARE(window.ShownAddress(), 3);
        QCOMPARE(window->Label3->Caption(), u"ERROR!"_s);
        QCOMPARE(window->Button4->Caption(), u"&Français"_s);
    }

    // After the program replaces the text the cursor stands at its end, so
    // typing goes on from there.
    void cursorAfterReplacement()
    {
        WindowFixture window;
        QTest::keyClicks(window->Edit2, u"5120"_s);
        QCOMPARE(window->Edit2->Text(), u"1023"_s);
        QCOMPARE(window->Edit2->cursorPosition(), 4);
        QVERIFY(!window->Edit2->hasSelectedText());
        QTest::keyClick(window->Edit2, Qt::Key_Backspace);
        QCOMPARE(window->Edit2->Text(), u"102"_s);
        QCOMPARE(window.ShownAddress(), 102);
    }

    void germanRightAfterStartOnlyAddsColon()
    {
        WindowFixture window;
        const QString label1 = window->Label1->Caption();
        const QString button1 = window->Button1->Caption();
        QTest::mouseClick(window->Button3, Qt::LeftButton);
        QCOMPARE(window->Label2->Caption(), u"DIP-Schalter-Einstellungen:"_s);
        QCOMPARE(window->Label1->Caption(), label1);
        QCOMPARE(window->Button1->Caption(), button1);
        QCOMPARE(window->Edit2->Text(), u"0"_s);
    }
};

DIPSWITCH_TEST_MAIN(TestInteraction)
#include "tst_interaction.moc"
