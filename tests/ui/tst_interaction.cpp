/*
 * Drives the window with simulated input and checks that the address text, the ten switches, the
 * ERROR! label and the parked grid row stay in step. Changes are followed both ways: typed text
 * sets the switches, and a click or key on a grid cell rewrites the text. An address is the sum of
 * the switches that are ON, from S1 worth 1 up to S10 worth 512. Methods ending in _data supply
 * the rows that the method of the same name reads with QFETCH. Each test opens its own window, so
 * no window state carries over.
 */
#include "gridkeys.h"
#include "modalcapture.h"
#include "testmain.h"
#include "windowfixture.h"

#include <QAccessible>
#include <QClipboard>

using namespace Qt::StringLiterals;
using switchbank::kOffRow;
using switchbank::kOnRow;

// One step of typing: keys typed (or pasted as one change), then what the
// field holds, the address the switches show, whether ERROR! shows.
struct TypingStep
{
    QString keys;
    bool pasted = false;
    QString text;
    // On a step with an error this is the address of the last readable text, which the switches
    // keep: after 12, the text "12 " is wrong and the address stays 12.
    int address = 0;
    bool error = false;
};
Q_DECLARE_METATYPE(TypingStep)

// Typing addresses, pressing Enter, clicking switches and switching language
// on the real window, driven by simulated keys and mouse clicks.
class TestInteraction : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Row 3 is the parking row below the ON and OFF cells, where the grid's current cell rests
    // while no switch is being changed.
    void opensAtZero()
    {
        WindowFixture window;
        QCOMPARE(window->Edit2->Text(), u"0"_s);
        QCOMPARE(window.ShownAddress(), 0);
        QVERIFY(!window->Label3->Visible());
        QCOMPARE(window->StringGrid1->Row(), 3);
    }

    // The steps of a row build on one another, so each text given is the whole field after that
    // step, not just the keys added. A number above 1023 is replaced by 1023, a negative one is
    // kept and gives address 0, and text that cannot be read keeps the previous address and shows
    // the error.
    void typing_data()
    {
        QTest::addColumn<QList<TypingStep>>("steps");
        const auto type = [](const QString &keys, const QString &text, int address, bool error = false) {
            return TypingStep{keys, false, text, address, error};
        };
        // Pasted, so the whole text arrives as one change.
        const auto paste = [](const QString &keys, const QString &text, int address, bool error = false) {
            return TypingStep{keys, true, text, address, error};
        };
        constexpr bool error = true;
        // 5, 51 and 512 stand as typed; the 0 would make 5120, which is over the limit, so the
        // field is rewritten to 1023.
        QTest::newRow("5, 1, 2, 0") << QList{type(u"5"_s, u"5"_s, 5), type(u"1"_s, u"51"_s, 51),
                                             type(u"2"_s, u"512"_s, 512), type(u"0"_s, u"1023"_s, 1023)};
        // A blank in front is accepted once a digit follows it, while a blank behind the digits,
        // as in the next row, makes the text unreadable.
        QTest::newRow("leading blank") << QList{type(u" "_s, u" "_s, 0, error), type(u"1"_s, u" 1"_s, 1),
                                                type(u"2"_s, u" 12"_s, 12)};
        QTest::newRow("trailing blank") << QList{type(u"1"_s, u"1"_s, 1), type(u"2"_s, u"12"_s, 12),
                                                 type(u" "_s, u"12 "_s, 12, error)};
        QTest::newRow("dollar hex") << QList{type(u"$"_s, u"$"_s, 0, error), type(u"C"_s, u"$C"_s, 12)};
        QTest::newRow("negative") << QList{type(u"-"_s, u"-"_s, 0, error), type(u"7"_s, u"-7"_s, 0)};
        // 0x3FF is exactly 1023, the limit itself, so the hex text stays in the field.
        QTest::newRow("0x3FF is not replaced")
            << QList{type(u"0"_s, u"0"_s, 0), type(u"x"_s, u"0x"_s, 0, error), type(u"3"_s, u"0x3"_s, 3),
                     type(u"F"_s, u"0x3F"_s, 63), type(u"F"_s, u"0x3FF"_s, 1023)};
        // $401 is 1025 and so is replaced, and the replacement is the decimal 1023 although hex
        // was typed.
        QTest::newRow("hex beyond 1023") << QList{type(u"$"_s, u"$"_s, 0, error), type(u"4"_s, u"$4"_s, 4),
                                                  type(u"0"_s, u"$40"_s, 64), type(u"1"_s, u"1023"_s, 1023)};
        // The full number never gets into the field by typing: 2147 is already over the limit and
        // becomes 1023, and the next 4 makes 10234, which is cut to 1023 again.
        QTest::newRow("largest 32-bit number typed")
            << QList{type(u"2"_s, u"2"_s, 2), type(u"1"_s, u"21"_s, 21), type(u"4"_s, u"214"_s, 214),
                     type(u"7"_s, u"1023"_s, 1023), type(u"4"_s, u"1023"_s, 1023)};
        // This value still fits in 32 bits, so it is read as a negative number and gives address 0
        // without an error.
        QTest::newRow("smallest 32-bit number")
            << QList{type(u"-"_s, u"-"_s, 0, error), type(u"2147483648"_s, u"-2147483648"_s, 0)};
        QTest::newRow("one below the smallest") << QList{type(u"3"_s, u"3"_s, 3), type(u"-"_s, u"3-"_s, 3, error)};
        QTest::newRow("largest 32-bit number pasted") << QList{paste(u"2147483647"_s, u"1023"_s, 1023)};
        // One more than the 32-bit maximum is refused, not cut to 1023: the text stays, the error
        // shows and the switches keep 0.
        QTest::newRow("one above the largest pasted")
            << QList{paste(u"2147483648"_s, u"2147483648"_s, 0, error)};
        // Eight hex digits fill all 32 bits, so this is read as -1 and gives 0 like other negative
        // numbers. The ninth digit in the next row no longer fits, which is an error.
        QTest::newRow("hex minus one pasted") << QList{paste(u"$FFFFFFFF"_s, u"$FFFFFFFF"_s, 0)};
        QTest::newRow("nine hex digits pasted") << QList{paste(u"$100000000"_s, u"$100000000"_s, 0, error)};
        // Up to -2147483648 the text is good; the last 0 takes it out of the 32-bit range. The
        // address is 0 either way, so the error flag is what tells the two apart.
        QTest::newRow("eleven digits after sign")
            << QList{type(u"-21474836480"_s, u"-21474836480"_s, 0, error)};
    }

    void typing()
    {
        QFETCH(QList<TypingStep>, steps);
        WindowFixture window;
        // Everything is selected at opening: the first key replaces it. An
        // emptied field shows the error, and the switches stay at 0.
        QTest::keyClick(window->Edit2, Qt::Key_Backspace);
        QCOMPARE(window->Edit2->Text(), QString());
        QVERIFY(window->Label3->Visible());

        // The field is not cleared between steps, and everything is checked after each one, so a
        // wrong state halfway through an entry fails too.
        for (const TypingStep &step : steps) {
            if (step.pasted) {
                // Ctrl+V delivers the text in one piece. Typed key by key, 2147483648 would be cut
                // to 1023 at its fourth digit and the overflow would never be reached.
                QGuiApplication::clipboard()->setText(step.keys);
                QTest::keyClick(window->Edit2, Qt::Key_V, Qt::ControlModifier);
            } else {
                QTest::keyClicks(window->Edit2, step.keys);
            }
            QCOMPARE(window->Edit2->Text(), step.text);
            QCOMPARE(window.ShownAddress(), step.address);
            QCOMPARE(window->Label3->Visible(), step.error);
        }
    }

    // Text that is no number brings up the message and is replaced by 1, and the switches follow.
    // A negative number passes without a message and keeps address 0.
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
        // The field has already turned 2000 into 1023 during typing, so Enter finds a good number.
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
        // Typing an empty text would press no key and leave the selected text standing, so that
        // row deletes it instead.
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
        // This holds for the rows with a message too, because the 1 put into the field is a good
        // number.
        QVERIFY(!window->Label3->Visible());
    }

    // Clicks on the grid's cells, or in the field (column -1), from an
    // address typed before; the change handler runs only when the address
    // text really changes, and the grid is parked after every click.
    void clicks_data()
    {
        // These are set one after the other: 5 and then 5x leaves the switches at 5 with the error
        // showing.
        QTest::addColumn<QStringList>("textsBefore");
        QTest::addColumn<QList<QPoint>>("clicked"); // column, row
        QTest::addColumn<QStringList>("textAfterEach");
        QTest::addColumn<int>("address");
        QTest::addColumn<bool>("error");
        QTest::addColumn<int>("changes");
        const QPoint field(-1, -1);
        QTest::newRow("ON cell of S3 at 0") << QStringList{} << QList{QPoint(2, kOnRow)} << QStringList{u"4"_s} << 4
                                            << false << 1;
        // The text goes 0 + 4 = 4, 4 + 512 = 516, 516 - 4 = 512, 512 - 512 = 0, which makes four
        // changes.
        QTest::newRow("S3 ON, S10 ON, S3 OFF, S10 OFF")
            << QStringList{} << QList{QPoint(2, kOnRow), QPoint(9, kOnRow), QPoint(2, kOffRow), QPoint(9, kOffRow)}
            << QStringList{u"4"_s, u"516"_s, u"512"_s, u"0"_s} << 0 << false << 4;
        QTest::newRow("ON cell of a switch already ON")
            << QStringList{u"16"_s} << QList{QPoint(4, kOnRow)} << QStringList{u"16"_s} << 16 << false << 0;
        QTest::newRow("OFF cell of a switch already OFF")
            << QStringList{u"16"_s} << QList{QPoint(7, kOffRow)} << QStringList{u"16"_s} << 16 << false << 0;
        QTest::newRow("header cell") << QStringList{} << QList{QPoint(3, 0)} << QStringList{u"0"_s} << 0 << false
                                     << 0;
        // The unreadable 5x plays no part in the result: S1 and S3 still make 5, S2 adds 2, and
        // the new text 7 clears the error.
        QTest::newRow("switch while ERROR! shows: the sum of the switches")
            << QStringList{u"5"_s, u"5x"_s} << QList{QPoint(1, kOnRow)} << QStringList{u"7"_s} << 7 << false << 1;
        QTest::newRow("field while ERROR! shows: nothing to re-read")
            << QStringList{u"9"_s, u"9q"_s} << QList{field} << QStringList{u"9q"_s} << 9 << true << 0;
    }

    void clicks()
    {
        QFETCH(QStringList, textsBefore);
        QFETCH(QList<QPoint>, clicked);
        QFETCH(QStringList, textAfterEach);
        QFETCH(int, address);
        QFETCH(bool, error);
        QFETCH(int, changes);
        WindowFixture window;
        for (const QString &before : textsBefore)
            window->Edit2->SetText(before);
        int changesSeen = 0;
        // The handler already in place is kept and called from the counting one, so the window
        // goes on reacting as usual. The swap comes after the texts above are set, so those
        // changes are not counted.
        const TNotifyEvent change = window->Edit2->OnChange;
        window->Edit2->OnChange = [&](TObject *sender) {
            ++changesSeen;
            change(sender);
        };
        for (qsizetype i = 0; i < clicked.size(); ++i) {
            if (clicked[i].x() < 0)
                QTest::mouseClick(window->Edit2, Qt::LeftButton);
            else
                window.ClickCell(clicked[i].x(), clicked[i].y());
            QCOMPARE(window->Edit2->Text(), textAfterEach[i]);
            QCOMPARE(window->StringGrid1->Row(), 3);
        }
        QCOMPARE(window.ShownAddress(), address);
        QCOMPARE(window->Label3->Visible(), error);
        QCOMPARE(changesSeen, changes);
        // The header keeps its caption, also in the row that clicks on this very cell.
        QCOMPARE(window->StringGrid1->Cells(3, 0), u"S4"_s);
    }

    // A screen reader hears the whole switch bank as one value.
    void switchesAsAccessibleValue()
    {
        WindowFixture window;
        // 5 is 1 + 4, so S1 and S3 are ON in the value below. The German name is expected without
        // choosing a language first.
        QTest::keyClicks(window->Edit2, u"5"_s);
        QAccessibleInterface *grid = QAccessible::queryAccessibleInterface(window->StringGrid1);
        QVERIFY(grid);
        QCOMPARE(grid->role(), QAccessible::Table);
        QCOMPARE(grid->text(QAccessible::Name), u"DIP-Schalter"_s);
        QCOMPARE(grid->text(QAccessible::Value),
                 u"S1 ON, S2 OFF, S3 ON, S4 OFF, S5 OFF, S6 OFF, S7 OFF, S8 OFF, S9 OFF, S10 OFF"_s);
    }

    void keyboardInGrid()
    {
        WindowFixture window;
        // With address 1 only S1 is ON, so moving onto its OFF cell has something to change.
        window->Edit2->SetText(u"1"_s);
        window->StringGrid1->setFocus(Qt::TabFocusReason);
        // Focus may arrive only after setFocus returns, so this waits for it before sending keys.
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

    // Each key of the grid's key table, from S4 with every switch OFF and
    // with every switch ON, so that setting a switch either way shows.
    void gridKeys_data()
    {
        QTest::addColumn<int>("keyIndex");
        QTest::addColumn<int>("start");
        // Only the index goes into the row, and gridKeys() looks the key up again. The start value
        // in the row's name keeps the two rows of one key apart.
        for (int index = 0; index < int(kGridKeys.size()); ++index) {
            const GridKey &key = kGridKeys[std::size_t(index)];
            for (const int start : {0, 1023})
                QTest::addRow("%s from %d", key.key, start) << index << start;
        }
    }

    void gridKeys()
    {
        QFETCH(int, keyIndex);
        QFETCH(int, start);
        const GridKey &key = kGridKeys[std::size_t(keyIndex)];
        // S4 has neighbours on both sides, so Previous leads to S3 and Next to S5, and neither can
        // be mistaken for First or Last.
        constexpr int startCol = 3; // S4
        WindowFixture window;
        window->Edit2->SetText(QString::number(start));
        window->StringGrid1->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(window->StringGrid1->hasFocus());
        for (int i = 0; i < startCol; ++i)
            QTest::keyClick(window->StringGrid1, Qt::Key_Right);
        // The walk along the parking row touches no ON or OFF cell, so the address must still be
        // the start value here.
        QCOMPARE(window->StringGrid1->Col(), startCol);
        QCOMPARE(window->Edit2->Text(), QString::number(start));

        const QKeySequence sequence = QKeySequence::fromString(QString::fromLatin1(key.key));
        // Only the first key of the sequence is pressed below, so a table entry has to name
        // exactly one.
        QCOMPARE(sequence.count(), 1);
        QTest::keyClick(window->StringGrid1, sequence[0].key(), sequence[0].keyboardModifiers());
        // The column is worked out before the address, because the switch that changes is the one
        // the key leads to, not the one it leaves.
        int col = startCol;
        switch (key.column) {
        case GridKey::Column::Same: break;
        case GridKey::Column::Previous: col = startCol - 1; break;
        case GridKey::Column::Next: col = startCol + 1; break;
        case GridKey::Column::First: col = 0; break;
        case GridKey::Column::Last: col = 9; break;
        }
        // The switch in column col is worth 1 << col. From 0, turning S4 ON gives 8; from 1023,
        // turning it OFF gives 1023 - 8 = 1015. A key without an effect leaves the start value.
        int address = start;
        if (key.effect == GridKey::Switch::On)
            address |= 1 << col;
        else if (key.effect == GridKey::Switch::Off)
            address &= ~(1 << col);
        QCOMPARE(window->StringGrid1->Col(), col);
        QCOMPARE(window->StringGrid1->Row(), 3); // parked again
        QCOMPARE(window->Edit2->Text(), QString::number(address));
        QCOMPARE(window.ShownAddress(), address);
    }

    void languages_data()
    {
        // Rows hold the button's name, since no window exists yet when they are made; languages()
        // finds the control by it.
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
        // 3 turns S1 and S2 ON, and 3! then brings up the error without moving them, so the
        // language change has a state it could disturb.
        window->Edit2->SetText(u"3"_s);
        window->Edit2->SetText(u"3!"_s);

        QTest::mouseClick(&window->FindControl(button)->Widget(), Qt::LeftButton);
        QCOMPARE(window->Caption(), u"Velkaro"_s);
        QCOMPARE(window->Label1->Caption(), captions[0]);
        QCOMPARE(window->Label2->Caption(), captions[1]);
        QCOMPARE(window->Button1->Caption(), captions[2]);
        // The Alt key comes from the letter after the & in the caption: E&nd gives Alt+N, &Quitter
        // gives Alt+Q.
        QCOMPARE(QKeySequence::mnemonic(window->Button1->text()), exitKey);

        // Labels size to their new text from where they stand.
        const QFontMetrics metrics(window->Label2->font());
        // The size is measured in the label's own font, because text widths differ between
        // systems; only the corner at 15, 100 is fixed.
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
        // With the text selected, Backspace would empty the field; with the cursor behind the last
        // digit it takes off just the 3.
        QTest::keyClick(window->Edit2, Qt::Key_Backspace);
        QCOMPARE(window->Edit2->Text(), u"102"_s);
        QCOMPARE(window.ShownAddress(), 102);
    }

    void germanRightAfterStartOnlyAddsColon()
    {
        WindowFixture window;
        // The captions at opening are expected to be the German ones, so they are kept here and
        // must come out the same after the click.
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
