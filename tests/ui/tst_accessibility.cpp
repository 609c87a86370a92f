#include "testmain.h"
#include "windowfixture.h"

#include <QAccessible>
#include <QRegularExpression>

using namespace Qt::StringLiterals;
using switchbank::kOffRow;
using switchbank::kOnRow;

namespace {

// One accessibility event as assistive technology gets it: what it is about
// ("grid", "field", or the cell's column and text) and the description then.
struct Heard
{
    QAccessible::Event type;
    QString about;
    QString description;
};

QList<Heard> heard;
QWidget *grid = nullptr;
QWidget *field = nullptr;

void RecordEvent(QAccessibleEvent *event)
{
    QAccessibleInterface *target = event->accessibleInterface();
    if (!target)
        return;
    QString about;
    if (target->role() == QAccessible::Notification)
        about = u"notice"_s;
    else if (grid && target == QAccessible::queryAccessibleInterface(grid))
        about = u"grid"_s;
    else if (field && target == QAccessible::queryAccessibleInterface(field))
        about = u"field"_s;
    else if (QAccessibleTableCellInterface *cell = target->tableCellInterface())
        about = u"cell %1,%2"_s.arg(cell->rowIndex()).arg(cell->columnIndex());
    else
        return;
    heard.append({event->type(), about,
                  target->text(about == u"notice" ? QAccessible::Name : QAccessible::Description)});
}

QStringList HeardOf(QAccessible::Event type)
{
    QStringList said;
    for (const Heard &event : heard) {
        if (event.type == type)
            said << event.about + u": "_s + event.description;
    }
    return said;
}

// What a screen reader says of its own accord, in order: the focus coming to
// a cell (with the cell's description) and notices that appear.
QStringList Said()
{
    QStringList said;
    for (const Heard &event : heard) {
        if ((event.type == QAccessible::Focus && event.about.startsWith(u"cell"))
            || (event.type == QAccessible::ObjectShow && event.about == u"notice"))
            said << event.about + u": "_s + event.description;
    }
    return said;
}

} // namespace

// The window through Qt's accessibility interfaces, the way a screen reader
// reaches it over AT-SPI.
class TestAccessibility : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QAccessible::installUpdateHandler(&RecordEvent);
        // The bridge switches on once it has reached the AT-SPI bus.
        QTRY_VERIFY2(QAccessible::isActive(), "the AT-SPI bridge is off: run through accessibility-bus.sh");
    }

    void init()
    {
        // A warning here is one the user's terminal would show too.
        QTest::failOnWarning(QRegularExpression(u".*"_s));
        heard.clear();
    }

    void cleanup()
    {
        grid = field = nullptr;
    }

    // Two rows, ON and OFF, under ten column headers; the parking row is no
    // part of it. Header cells come first among the children.
    void gridIsATableOfSwitches()
    {
        WindowFixture window;
        QTest::keyClicks(window->Edit2, u"5"_s);
        QAccessibleTableInterface *table = Table(window);
        QVERIFY(table);
        QCOMPARE(table->columnCount(), 10);
        QCOMPARE(table->rowCount(), 2);
        QAccessibleInterface *gridInterface = QAccessible::queryAccessibleInterface(window->StringGrid1);
        QCOMPARE(gridInterface->childCount(), 30);

        const QStringList on = {u"ON"_s, {}, u"ON"_s, {}, {}, {}, {}, {}, {}, {}};
        for (int col = 0; col < 10; ++col) {
            const QString name = u"S%1"_s.arg(col + 1);
            const QString state = on[col].isEmpty() ? u"OFF"_s : u"ON"_s;
            QAccessibleInterface *onCell = table->cellAt(0, col);
            QAccessibleInterface *offCell = table->cellAt(1, col);
            QVERIFY(onCell && offCell);
            // Qt answers a column's header by asking the first row's cell.
            const QList<QAccessibleInterface *> headers = onCell->tableCellInterface()->columnHeaderCells();
            QCOMPARE(headers.size(), 1);
            QAccessibleInterface *header = headers.first();
            QCOMPARE(offCell->tableCellInterface()->columnHeaderCells(), headers);
            QCOMPARE(header->text(QAccessible::Name), name);
            QCOMPARE(header->role(), QAccessible::ColumnHeader);
            QVERIFY(!header->tableCellInterface());
            QVERIFY(!header->actionInterface());
            QCOMPARE(table->columnDescription(col), name);

            QCOMPARE(onCell->text(QAccessible::Name), on[col]);
            QCOMPARE(offCell->text(QAccessible::Name), on[col].isEmpty() ? u"OFF"_s : QString());
            for (QAccessibleInterface *cell : {onCell, offCell}) {
                QCOMPARE(cell->role(), QAccessible::Cell);
                QCOMPARE(cell->text(QAccessible::Description), name + u' ' + state);
                QCOMPARE(cell->tableCellInterface()->table(), gridInterface);
                QVERIFY(!cell->state().focused);
            }
            QCOMPARE(onCell->tableCellInterface()->rowIndex(), 0);
            QCOMPARE(offCell->tableCellInterface()->rowIndex(), 1);
            QCOMPARE(offCell->tableCellInterface()->columnIndex(), col);

            // Indices and children agree, headers first.
            QCOMPARE(gridInterface->indexOfChild(header), col);
            QCOMPARE(gridInterface->child(col), header);
            QCOMPARE(gridInterface->indexOfChild(onCell), 10 + col);
            QCOMPARE(gridInterface->indexOfChild(offCell), 20 + col);
            QCOMPARE(gridInterface->child(20 + col), offCell);
            QCOMPARE(header->parent(), gridInterface);
            // Where a pointer would find them.
            for (QAccessibleInterface *cell : {header, onCell, offCell})
                QCOMPARE(gridInterface->childAt(cell->rect().center().x(), cell->rect().center().y()), cell);
        }
        QVERIFY(!table->cellAt(2, 0));
        QVERIFY(!gridInterface->child(30));
    }

    // Into the grid by Tab or Shift+Tab: the grid's focus first, then the
    // switch the keyboard is on, so a screen reader lands on that switch.
    void focusLandsOnTheSwitch_data()
    {
        QTest::addColumn<bool>("backwards");
        QTest::newRow("Tab") << false;
        QTest::newRow("Shift+Tab") << true;
    }

    void focusLandsOnTheSwitch()
    {
        QFETCH(bool, backwards);
        WindowFixture window;
        Listen(window);
        QTest::keyClicks(window->Edit2, u"4"_s);
        QAccessibleInterface *gridInterface = QAccessible::queryAccessibleInterface(window->StringGrid1);
        QVERIFY(!gridInterface->focusChild());
        if (backwards) {
            window->Button2->setFocus(Qt::TabFocusReason);
            heard.clear();
            QTest::keyClick(window->Button2, Qt::Key_Backtab, Qt::ShiftModifier);
        } else {
            window->Button1->setFocus(Qt::TabFocusReason);
            heard.clear();
            QTest::keyClick(window->Button1, Qt::Key_Tab);
        }
        QTRY_COMPARE(HeardOf(QAccessible::Focus), (QStringList{u"grid: "_s, u"cell 0,0: S1 OFF"_s}));
        QCOMPARE(gridInterface->focusChild(), Table(window)->cellAt(0, 0));
        QVERIFY(gridInterface->focusChild()->state().focused);
    }

    // Moving along the switches, each is told with its state; a switch the
    // keys change is told with the address it makes, once the move is over.
    // Up and Page Up pass through a cell of the OFF or ON row and the cell
    // parks again: that passing is not told.
    void keysAreHeard_data()
    {
        QTest::addColumn<QList<int>>("keys");
        QTest::addColumn<QStringList>("said");
        QTest::newRow("along") << QList<int>{Qt::Key_Right, Qt::Key_Right, Qt::Key_End}
                               << QStringList{u"cell 0,1: S2 OFF"_s, u"cell 0,2: S3 ON"_s, u"cell 0,9: S10 OFF"_s};
        QTest::newRow("S1 ON") << QList<int>{Qt::Key_PageUp} << QStringList{u"notice: S1 ON, DMX-Adresse: 5"_s};
        QTest::newRow("S3 OFF") << QList<int>{Qt::Key_Right, Qt::Key_Right, Qt::Key_Up}
                                << QStringList{u"cell 0,1: S2 OFF"_s, u"cell 0,2: S3 ON"_s,
                                               u"notice: S3 OFF, DMX-Adresse: 0"_s};
        QTest::newRow("already ON") << QList<int>{Qt::Key_Right, Qt::Key_Right, Qt::Key_PageUp}
                                    << QStringList{u"cell 0,1: S2 OFF"_s, u"cell 0,2: S3 ON"_s,
                                                   u"notice: S3 ON, DMX-Adresse: 4"_s};
        QTest::newRow("S1 ON by Ctrl+Home") << QList<int>{Qt::Key_Right, (Qt::CTRL | Qt::Key_Home).toCombined()}
                                            << QStringList{u"cell 0,1: S2 OFF"_s, u"cell 0,0: S1 ON"_s,
                                                           u"notice: S1 ON, DMX-Adresse: 5"_s};
        QTest::newRow("no change below") << QList<int>{Qt::Key_Down, Qt::Key_PageDown} << QStringList{};
    }

    void keysAreHeard()
    {
        QFETCH(QList<int>, keys);
        QFETCH(QStringList, said);
        WindowFixture window;
        Listen(window);
        QTest::keyClicks(window->Edit2, u"4"_s);
        EnterGrid(window);
        for (const int key : keys) {
            const QKeyCombination combination = QKeyCombination::fromCombined(key);
            QTest::keyClick(window->StringGrid1, combination.key(), combination.keyboardModifiers());
            Settle();
        }
        QCOMPARE(Said(), said);
        QVERIFY(HeardOf(QAccessible::ValueChanged).isEmpty());
    }

    // A click and an assistive press are heard as a key is, in the language
    // the window speaks. Coming from the field they bring the focus to the
    // grid first.
    void changesAreHeard_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("language");
        QTest::addColumn<bool>("fromGrid");
        QTest::addColumn<int>("col");
        QTest::addColumn<int>("row");
        QTest::addColumn<QStringList>("said");
        QTest::newRow("click ON") << u"click"_s << u""_s << false << 3 << int(kOnRow)
                                  << QStringList{u"cell 0,3: S4 ON"_s, u"notice: S4 ON, DMX-Adresse: 520"_s};
        QTest::newRow("click OFF on the grid") << u"click"_s << u""_s << true << 9 << int(kOffRow)
                                               << QStringList{u"notice: S10 OFF, DMX-Adresse: 0"_s};
        QTest::newRow("press ON") << u"press"_s << u""_s << false << 0 << int(kOnRow)
                                  << QStringList{u"cell 0,0: S1 ON"_s, u"notice: S1 ON, DMX-Adresse: 513"_s};
        QTest::newRow("press ON on the grid") << u"press"_s << u""_s << true << 0 << int(kOnRow)
                                              << QStringList{u"notice: S1 ON, DMX-Adresse: 513"_s};
        QTest::newRow("press in English") << u"press"_s << u"Button2"_s << false << 3 << int(kOnRow)
                                          << QStringList{u"cell 0,3: S4 ON"_s, u"notice: S4 ON, DMX Address: 520"_s};
        QTest::newRow("click in French") << u"click"_s << u"Button4"_s << true << 9 << int(kOffRow)
                                         << QStringList{u"notice: S10 OFF, Adresse DMX: 0"_s};
    }

    void changesAreHeard()
    {
        QFETCH(QString, how);
        QFETCH(QString, language);
        QFETCH(bool, fromGrid);
        QFETCH(int, col);
        QFETCH(int, row);
        QFETCH(QStringList, said);
        WindowFixture window;
        Listen(window);
        if (!language.isEmpty())
            QTest::mouseClick(&window->FindControl(language)->Widget(), Qt::LeftButton);
        window->Edit2->SetText(u"512"_s);
        if (fromGrid) {
            // The keyboard on the switch to be changed, its move heard already.
            EnterGrid(window);
            for (int i = 0; i < col; ++i)
                QTest::keyClick(window->StringGrid1, Qt::Key_Right);
        } else {
            window->Edit2->setFocus();
        }
        Settle();
        ::heard.clear();
        if (how == u"click") {
            window.ClickCell(col, row);
        } else {
            QAccessibleInterface *cell = Table(window)->cellAt(row - kOnRow, col);
            cell->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
            QVERIFY(window->StringGrid1->hasFocus());
        }
        Settle();
        QCOMPARE(Said(), said);
    }

    void pressActionClicksTheCell_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<int>("col");
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("result");
        QTest::newRow("S4 ON at 5") << u"5"_s << 3 << int(kOnRow) << u"13"_s;
        QTest::newRow("S1 OFF at 5") << u"5"_s << 0 << int(kOffRow) << u"4"_s;
        QTest::newRow("S10 ON at 0") << u"0"_s << 9 << int(kOnRow) << u"512"_s;
        QTest::newRow("already ON") << u"5"_s << 2 << int(kOnRow) << u"5"_s;
        QTest::newRow("after the error label") << u"5x"_s << 1 << int(kOnRow) << u"7"_s;
    }

    void pressActionClicksTheCell()
    {
        QFETCH(QString, address);
        QFETCH(int, col);
        QFETCH(int, row);
        QFETCH(QString, result);
        WindowFixture window;
        QTest::keyClicks(window->Edit2, address);
        QAccessibleInterface *cell = Table(window)->cellAt(row - kOnRow, col);
        QAccessibleActionInterface *actions = cell->actionInterface();
        QVERIFY(actions);
        QCOMPARE(actions->actionNames(), QStringList{QAccessibleActionInterface::pressAction()});
        actions->doAction(QAccessibleActionInterface::pressAction());
        QCOMPARE(window->Edit2->Text(), result);
        QCOMPARE(window.ShownAddress(), result.toInt());
        QVERIFY(!window->Label3->Visible());
        QCOMPARE(window->StringGrid1->Row(), 3); // parked again, as after a mouse click
    }

    // The error label is said when it appears, describes the field while it
    // shows, and is silent once the text is a number again.
    void errorDescribesTheField()
    {
        WindowFixture window;
        Listen(window);
        QAccessibleInterface *edit = QAccessible::queryAccessibleInterface(window->Edit2);
        QTest::keyClicks(window->Edit2, u"5"_s);
        Settle();
        QCOMPARE(edit->text(QAccessible::Description), QString());
        QTest::keyClicks(window->Edit2, u"x"_s);
        Settle();
        QCOMPARE(edit->text(QAccessible::Description), u"ERROR!"_s);
        QTest::keyClicks(window->Edit2, u"y"_s); // still wrong: nothing new to say
        Settle();
        QTest::keyClick(window->Edit2, Qt::Key_Backspace);
        Settle();
        QTest::keyClick(window->Edit2, Qt::Key_Backspace);
        Settle();
        QCOMPARE(edit->text(QAccessible::Description), QString());
        QCOMPARE(HeardOf(QAccessible::DescriptionChanged), (QStringList{u"field: ERROR!"_s, u"field: "_s}));
        QCOMPARE(Said(), QStringList{u"notice: ERROR!"_s}); // when it appears, and only then
    }

    void namesFollowTheLanguage_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QStringList>("names"); // Edit2, SpeedButton1, StringGrid1, Button1
        QTest::newRow("English") << u"Button2"_s
                                 << QStringList{u"DMX Address:"_s, u"Print"_s, u"DIP switches"_s, u"End"_s};
        QTest::newRow("French") << u"Button4"_s
                                << QStringList{u"Adresse DMX:"_s, u"Imprimer"_s, u"Interrupteurs DIP"_s, u"Quitter"_s};
        QTest::newRow("German") << u"Button3"_s
                                << QStringList{u"DMX-Adresse:"_s, u"Drucken"_s, u"DIP-Schalter"_s, u"Ende"_s};
    }

    void namesFollowTheLanguage()
    {
        QFETCH(QString, button);
        QFETCH(QStringList, names);
        WindowFixture window;
        QTest::mouseClick(window->Button4, Qt::LeftButton); // away from German first
        QTest::mouseClick(&window->FindControl(button)->Widget(), Qt::LeftButton);
        const QList<QWidget *> named = {window->Edit2, window->SpeedButton1, window->StringGrid1, window->Button1};
        for (int i = 0; i < named.size(); ++i)
            QCOMPARE(Name(named[i]), names[i]);
        for (QWidget *control : window->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
            QVERIFY2(!Name(control).isEmpty(), qPrintable(control->objectName()));
    }

    // The printer button never has the keyboard; its key is told instead.
    void printButtonTellsItsKey()
    {
        WindowFixture window;
        QAccessibleInterface *button = QAccessible::queryAccessibleInterface(window->SpeedButton1);
        QCOMPARE(button->text(QAccessible::Accelerator), QKeySequence(Qt::CTRL | Qt::Key_P).toString(QKeySequence::NativeText));
        QVERIFY(!button->state().focusable);
    }

private:
    static void Listen(WindowFixture &window)
    {
        grid = window->StringGrid1;
        field = window->Edit2;
        heard.clear();
    }

    // Into the grid by Tab from the exit button, with nothing heard yet.
    static void EnterGrid(WindowFixture &window)
    {
        window->Button1->setFocus(Qt::TabFocusReason);
        QTest::keyClick(window->Button1, Qt::Key_Tab);
        QVERIFY(window->StringGrid1->hasFocus());
        Settle();
        heard.clear();
    }

    // What the grid tells once the event at hand is handled.
    static void Settle()
    {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }

    static QAccessibleTableInterface *Table(WindowFixture &window)
    {
        return QAccessible::queryAccessibleInterface(window->StringGrid1)->tableInterface();
    }

    static QString Name(QWidget *widget)
    {
        return QAccessible::queryAccessibleInterface(widget)->text(QAccessible::Name);
    }
};

DIPSWITCH_TEST_MAIN(TestAccessibility)
#include "tst_accessibility.moc"
